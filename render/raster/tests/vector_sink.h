// A ByteSink that keeps everything in memory and can refuse on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "render/raster/record.h"

namespace render::testing {

class VectorSink final : public ByteSink {
 public:
  bool Append(std::span<const std::uint8_t> chunk) override {
    if (failAfter == 0) return false;
    if (failAfter > 0) --failAfter;
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    return true;
  }
  std::size_t records() const { return bytes.size() / kRecordSize; }
  std::span<const std::uint8_t> record(std::size_t i) const {
    return std::span<const std::uint8_t>(bytes).subspan(i * kRecordSize, kRecordSize);
  }

  std::vector<std::uint8_t> bytes;
  int failAfter = -1;  // appends still accepted; -1 for all
};

}  // namespace render::testing
