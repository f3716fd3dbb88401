/*
 * Turns the area rectangles of a settings block into horizontal spans for one scan line, and picks
 * how the areas apply to one side. ReadAreaRects decodes kAreaRects rectangles of four signed
 * little-endian 32-bit values. AreaSpans keeps the rectangles that cover row y, shifts them by
 * xOrigin, sorts them and merges overlaps into `out`. AreaModeFor reads the side's bits to choose
 * Full, Defined or Undefined.
 */
#include "render/areas/area_spans.h"

#include <algorithm>
#include <utility>

#include "platform/base/byte_order.h"

namespace render {
namespace {

// The subtraction is done in 64 bits and clamped, so extreme coordinates saturate instead of
// wrapping.
std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The side's mode and applies-to bits.
struct SideBits {
  std::uint32_t full, defined, undefined, print, overlay;
};
constexpr SideBits kFront{0x4000, 0x8000, 0x10000, 0x100000, 0x200000};
constexpr SideBits kBack{0x400000, 0x800000, 0x1000000, 0x10000000, 0x20000000};

}  // namespace

bool ReadAreaRects(std::span<const std::uint8_t> bytes, AreaRects& out) {
  platform::ByteReader reader(bytes);
  // Each rectangle needs 16 bytes. Short input returns false and leaves `out` untouched.
  if (!reader.Has(0, kAreaRects * 16)) return false;
  for (std::size_t i = 0; i < kAreaRects; ++i) {
    out[i] = {reader.LE32s(16 * i), reader.LE32s(16 * i + 4), reader.LE32s(16 * i + 8),
              reader.LE32s(16 * i + 12)};
  }
  return true;
}

std::size_t AreaSpans(const AreaRects& rects, std::int32_t xOrigin, std::int32_t y,
                      AreaSpanList& out) {
  AreaSpan found[kAreaRects];
  std::size_t count = 0;
  for (const AreaRect& r : rects) {
    // Rows outside [top, bottom), empty rectangles and rectangles wholly left of the origin are
    // skipped.
    if (y < r.top || y >= r.bottom || r.left >= r.right || xOrigin >= r.right) continue;
    // Starts left of the origin are clamped to 0. For left 10, right 50 and origin 20, the span is
    // {0, 30}.
    const std::int32_t start = std::max<std::int32_t>(Clamp32(std::int64_t{r.left} - xOrigin), 0);
    found[count++] = {start, Clamp32(std::int64_t{r.right} - xOrigin)};
  }
  // Insertion sort: five entries at most.
  for (std::size_t i = 1; i < count; ++i) {
    for (std::size_t j = i; j > 0 && found[j].start < found[j - 1].start; --j)
      std::swap(found[j], found[j - 1]);
  }

  std::size_t merged = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Spans that touch are merged too, because the test is <=. {0, 30} and {30, 40} become {0,
    // 40}.
    if (merged > 0 && found[i].start <= out[merged - 1].end) {
      out[merged - 1].end = std::max(out[merged - 1].end, found[i].end);
    } else {
      out[merged++] = found[i];
    }
  }
  // A zeroed entry follows the last span, so `out` needs room for one more than the count
  // returned.
  out[merged] = AreaSpan{};
  return merged;
}

AreaMode AreaModeFor(std::uint32_t areaOptions, bool back, AreaUse use) {
  const SideBits& bits = back ? kBack : kFront;
  const std::uint32_t applies = use == AreaUse::Print ? bits.print : bits.overlay;
  // Full wins when the side's full bit is set or the area does not apply to this use. Defined is
  // checked before Undefined.
  if ((areaOptions & bits.full) || !(areaOptions & applies)) return AreaMode::Full;
  if (areaOptions & bits.defined) return AreaMode::Defined;
  if (areaOptions & bits.undefined) return AreaMode::Undefined;
  return AreaMode::Full;
}

}  // namespace render
