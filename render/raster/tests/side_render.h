// One side of a single print panel rendered as the page converter does it:
// fresh rows, lines in pairs (the second through a record of its own), an
// odd last line alone, every record pushed through the merger into memory
// reserved up front, as a panel stream fills its chunks. Shared by the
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
    int y = 0;
    for (; y + 1 < lines; y += 2) {
      renderer_.RenderPair(line(y), line(y + 1), y, merger_.Current(), held_);
      merger_.Push(sink);
      std::memcpy(merger_.Current().data(), held_.data(), held_.size());
      merger_.Push(sink);
    }
    for (; y < lines; ++y) {
      renderer_.Render(line(y), y, merger_.Current());
      merger_.Push(sink);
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
  std::array<std::uint8_t, kRecordSize> held_{};
  Sink sink_;
};

}  // namespace render::testing
