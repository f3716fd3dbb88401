// One side of a single print panel rendered as the page converter does it:
// fresh rows, lines in pairs (the second through a record of its own), an
// odd last line alone, every record pushed through the merger into a sink.
// Shared by the benchmarks so each measures the driver's own line flow.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "render/raster/line_renderer.h"
#include "render/raster/record_merger.h"
#include "render/raster/tests/page_buffers.h"

namespace render::testing {

class SideRender {
 public:
  SideRender(PageBuffers& buffers, const RasterPage& page) : buffers_(buffers), page_(page) {}

  // surface: lines x pixels, top line first.
  void Run(const std::uint32_t* surface, int pixels, int lines, ByteSink& sink) {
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
  }

 private:
  PageBuffers& buffers_;
  RasterPage page_;
  LineRenderer renderer_;
  RecordMerger merger_;
  std::array<std::uint8_t, kRecordSize> held_{};
};

}  // namespace render::testing
