// One side of a single print panel rendered as the page converter does it:
// fresh rows, lines in groups of kLinesAtOnce (each into a record of its
// own, then copied into the merger's), every record pushed through the
// merger into memory reserved up front, as a panel stream fills its chunks. Shared by the
// benchmarks so each measures the driver's own line flow.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "render/raster/line_renderer.h"
#include "render/raster/record_merger.h"
#include "render/raster/tests/page_buffers.h"

namespace render::testing {

class SideRender {
 public:
  // lines: the most lines a side has, which sizes the stream memory.
  SideRender(PageBuffers& buffers, const RasterPage& page, int lines)
      : buffers_(buffers), page_(page), sink_(static_cast<std::size_t>(lines) * kRecordSize) {}

  // surface: lines x pixels, top line first. The bytes of the side's stream.
  std::size_t Run(const std::uint32_t* surface, int pixels, int lines) {
    Sink& sink = sink_;
    sink.used = 0;
    for (auto* row : {&buffers_.history, &buffers_.errorA, &buffers_.errorB}) {
      std::fill(row->begin(), row->end(), 0);
    }
    renderer_.Start(page_);
    merger_.Start(buffers_.first, buffers_.second, renderer_.resin());
    auto line = [&](int y) { return std::span<const std::uint32_t>(surface + y * pixels, pixels); };
    std::span<const std::uint32_t> group[kLinesAtOnce];
    for (int y = 0; y < lines; y += kLinesAtOnce) {
      const int count = std::min(kLinesAtOnce, lines - y);
      for (int k = 0; k < count; ++k) group[k] = line(y + k);
      renderer_.RenderLines({group, static_cast<std::size_t>(count)}, y,
                            std::span(held_).first(static_cast<std::size_t>(count)));
      for (int k = 0; k < count; ++k) {
        std::memcpy(merger_.Current().data(), held_[k].data(), kRecordSize);
        merger_.Push(sink);
      }
    }
    merger_.Flush(sink);
    return sink.used;
  }

 private:
  struct Sink final : ByteSink {
    explicit Sink(std::size_t size) : bytes(size) {}
    bool Append(std::span<const std::uint8_t> chunk) override {
      if (chunk.size() > bytes.size() - used) return false;
      std::memcpy(bytes.data() + used, chunk.data(), chunk.size());
      used += chunk.size();
      return true;
    }
    std::vector<std::uint8_t> bytes;
    std::size_t used = 0;
  };

  PageBuffers& buffers_;
  RasterPage page_;
  LineRenderer renderer_;
  RecordMerger merger_;
  std::array<std::array<std::uint8_t, kRecordSize>, kLinesAtOnce> held_{};
  Sink sink_;
};

}  // namespace render::testing
