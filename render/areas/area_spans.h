// Print and overlay areas: up to five rectangles per side and a mode per side
// in areaOptions decide which parts of a line get ink or overlay.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace render {

inline constexpr std::size_t kAreaRects = 5;

// A rectangle in dots; left not below right means empty.
struct AreaRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
using AreaRects = std::array<AreaRect, kAreaRects>;

// Reads five rectangles (four little-endian i32 each, 80 bytes) from a
// settings record field. False when fewer than 80 bytes are given.
bool ReadAreaRects(std::span<const std::uint8_t> bytes, AreaRects& out);

// [start, end) in line positions. An empty span ends a list.
struct AreaSpan {
  std::int32_t start = 0, end = 0;
  bool operator==(const AreaSpan&) const = default;
};
inline constexpr std::size_t kMaxAreaSpans = kAreaRects + 1;  // with the end mark
using AreaSpanList = std::array<AreaSpan, kMaxAreaSpans>;

// Spans of line y: each rectangle with top <= y < bottom, left < right and
// xOrigin < right gives [max(left - xOrigin, 0), right - xOrigin); sorted by
// start, overlapping or touching spans merged. Returns the number of spans;
// out[count] is the empty end mark.
std::size_t AreaSpans(const AreaRects& rects, std::int32_t xOrigin, std::int32_t y,
                      AreaSpanList& out);

enum class AreaMode : std::uint8_t {
  Full,       // no masking
  Defined,    // only the inside of the rectangles
  Undefined,  // only the outside
};

enum class AreaUse : std::uint8_t { Print, Overlay };

// The mode areaOptions gives a side for print or overlay: Full unless the
// side's defined or undefined bit (defined wins) and its applies-to bit for
// that use are set. back: the back's bits (back page of a two-sided card, or
// a back-side-only job).
AreaMode AreaModeFor(std::uint32_t areaOptions, bool back, AreaUse use);

}  // namespace render
