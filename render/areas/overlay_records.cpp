/*
 * Turns one side's overlay mode and rectangles into head-wide records. BuildOverlayRecords walks
 * the side's lines and groups consecutive lines with equal span lists into runs of at most
 * kMaxRepeat lines. For each run, BuildRecord paints a per-dot level array into the shared scratch
 * record before it is appended to the sink.
 */
#include "render/areas/overlay_records.h"

#include <algorithm>

namespace render {
namespace {

// Fills the record of one run: the imageable area (clipped to the head) at
// the base level, the spans at the other level.
void BuildRecord(const OverlaySide& side, const AreaSpanList& spans, std::size_t count,
                 Record record) {
  ClearRecord(record);
  const bool defined = side.mode == AreaMode::Defined;
  // Defined paints the area 0 and the spans 8. Undefined and Full paint the area 8 and the spans
  // 0, so Full, which has no spans, gives the whole area at level 8.
  const std::uint8_t base = defined ? 0 : kOverlayLevel;
  const std::uint8_t inside = defined ? kOverlayLevel : 0;
  const std::int32_t areaStart = std::clamp(side.leftDot, 0, kHeadDots);
  // Widening to 64 bits keeps leftDot + width from overflowing, and areaEnd never drops below
  // areaStart, so the fill range is never reversed.
  const std::int32_t areaEnd = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(std::int64_t{side.leftDot} + side.width, areaStart, kHeadDots));
  std::uint8_t levels[kHeadDots] = {};
  std::fill(levels + areaStart, levels + areaEnd, base);
  for (std::size_t i = 0; i < count; ++i) {
    const std::int64_t from = std::int64_t{side.leftDot} + spans[i].start;
    const std::int64_t to = std::int64_t{side.leftDot} + spans[i].end;
    // Spans count from the area's first dot and are clipped to the area, so a span reaching past
    // width paints only up to areaEnd; keeping b >= a keeps each fill range valid.
    const auto a = static_cast<std::int32_t>(std::clamp<std::int64_t>(from, areaStart, areaEnd));
    const auto b = static_cast<std::int32_t>(std::clamp<std::int64_t>(to, a, areaEnd));
    std::fill(levels + a, levels + b, inside);
  }
  std::uint8_t* data = record.data() + 2;
  for (int x = 0; x < kHeadDots; ++x) SetDot(data, x, levels[x]);
}

}  // namespace

bool BuildOverlayRecords(const OverlaySide& side, Record scratch, ByteSink& sink) {
  const bool masking = side.mode != AreaMode::Full;
  AreaSpanList runSpans{}, spans{};
  std::size_t runCount = 0;
  std::int32_t runLength = 0;
  auto emit = [&]() {
    BuildRecord(side, runSpans, runCount, scratch);
    // The byte holds the run length minus one, so a run of 256 lines stores 255.
    scratch[1] = static_cast<std::uint8_t>(runLength - 1);
    return sink.Append(scratch);
  };
  for (std::int32_t t = 0; t < side.lines; ++t) {
    // Full mode never calls AreaSpans and gives count 0 for every line, so runs split only at
    // kMaxRepeat: 1011 lines give 256, 256, 256 and 243.
    const std::size_t count = masking ? AreaSpans(side.rects, 0, t, spans) : 0;
    if (runLength > 0 && runLength < kMaxRepeat && count == runCount &&
        std::equal(spans.begin(), spans.begin() + count, runSpans.begin())) {
      ++runLength;
      continue;
    }
    // A refused append stops the build at once with false.
    if (runLength > 0 && !emit()) return false;
    runSpans = spans;
    runCount = count;
    runLength = 1;
  }
  // Flushes the last open run; with no lines no run was started and nothing is written.
  return runLength == 0 || emit();
}

}  // namespace render
