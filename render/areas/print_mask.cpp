/*
 * Whitens the pixels of one line that fall outside (Defined) or inside (Undefined) the print
 * area's spans for that line, leaving Full lines as drawn.
 */
#include "render/areas/print_mask.h"

#include <algorithm>

namespace render {
namespace {

void Whiten(std::span<std::uint32_t> line, std::int32_t from, std::int32_t to) {
  const auto size = static_cast<std::int32_t>(line.size());
  from = std::clamp(from, 0, size);
  // Clamping to from makes a reversed or out-of-line range whiten nothing instead of filling
  // backwards.
  to = std::clamp(to, from, size);
  std::fill(line.begin() + from, line.begin() + to, kWhitePixel);
}

}  // namespace

void MaskPrintLine(std::span<std::uint32_t> line, AreaMode mode, const AreaRects& rects,
                   std::int32_t formAreaLeftDots, std::int32_t y) {
  if (mode == AreaMode::Full) return;
  AreaSpanList spans;
  const std::size_t count = AreaSpans(rects, formAreaLeftDots, y, spans);
  if (mode == AreaMode::Undefined) {
    for (std::size_t i = 0; i < count; ++i) Whiten(line, spans[i].start, spans[i].end);
    return;
  }
  // Defined whitens each gap before a span and then the tail after the last one, so with no spans
  // the whole line turns white.
  std::int32_t kept = 0;  // end of the last span kept
  for (std::size_t i = 0; i < count; ++i) {
    Whiten(line, kept, spans[i].start);
    kept = std::max(kept, spans[i].end);
  }
  Whiten(line, kept, static_cast<std::int32_t>(line.size()));
}

}  // namespace render
