// Whitens the parts of a line that the print area keeps free of ink, before
// the line is rendered.
#pragma once

#include <cstdint>
#include <span>

#include "render/areas/area_spans.h"

namespace render {

inline constexpr std::uint32_t kWhitePixel = 0xFFFFFF;

// Masks one line of pixels in place. Spans are taken with x origin
// formAreaLeftDots at y = lineIndex + formAreaTopDots, in pixel indexes of
// the line. Undefined: pixels inside spans become white; Defined: pixels
// outside all spans (the whole line when none) become white; Full: nothing.
void MaskPrintLine(std::span<std::uint32_t> line, AreaMode mode, const AreaRects& rects,
                   std::int32_t formAreaLeftDots, std::int32_t y);

}  // namespace render
