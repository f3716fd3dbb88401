/*
 * Builds overlay records for card-sized sides into a VectorSink and compares a text summary of
 * every record. It covers run splitting, level placement, clipping at the area and head edges,
 * repeatable output, and stopping when the sink refuses.
 */
#include "render/areas/overlay_records.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "render/raster/tests/vector_sink.h"

namespace render {
namespace {

using testing::VectorSink;

// One record in short: its repeat count + 1, then the runs of head dots by
// level, e.g. "256: 0@0-114 8@115-748 0@749-767".
std::string Describe(std::span<const std::uint8_t> record) {
  std::string out = std::to_string(record[1] + 1) + ":";
  int last = -1, start = 0;
  for (int x = 0; x <= kHeadDots; ++x) {
    // Dots 0-383 sit in the low nibbles of the 384 data bytes and dots 384-767 in the high nibbles
    // of the same bytes. The value -2 at x == kHeadDots differs from every level, so the last run
    // is flushed.
    const int level = x == kHeadDots ? -2
                      : x < 384      ? record[2 + x] & 0x0F
                                     : record[2 + x - 384] >> 4;
    if (level != last) {
      if (last >= 0)
        out +=
            " " + std::to_string(last) + "@" + std::to_string(start) + "-" + std::to_string(x - 1);
      last = level;
      start = x;
    }
  }
  return out;
}

std::string Build(const OverlaySide& side, VectorSink& sink) {
  std::array<std::uint8_t, kRecordSize> scratch{};
  EXPECT_TRUE(BuildOverlayRecords(side, scratch, sink));
  std::string out;
  for (std::size_t i = 0; i < sink.records(); ++i) {
    EXPECT_EQ(sink.record(i)[0], 0x8C);
    out += Describe(sink.record(i)) + "\n";
  }
  return out;
}

// leftDot 115 and width 634 put the area at head dots 115-748; 1011 lines make records of 256,
// 256, 256 and 243 lines.
OverlaySide Cr80(AreaMode mode, AreaRects rects = {}) {
  return OverlaySide{mode, rects, 115, 634, 1011};
}

TEST(OverlayRecords, RecordsPerRunOfEqualLines) {
  const std::string full = "0@0-114 8@115-748 0@749-767";
  struct Case {
    const char* name;
    OverlaySide side;
    std::string records;
  };
  // In the cut case the rectangle 600-825 becomes dots 715-940 and is clipped to the area's last
  // dot, 748. With leftDot 700 the area 700-1333 is clipped at the head's last dot, 767.
  const Case cases[] = {
      {"default: full area at level 8 in 256-line records", Cr80(AreaMode::Full),
       "256: " + full + "\n256: " + full + "\n256: " + full + "\n243: " + full + "\n"},
      {"defined, no rectangles: all 0", Cr80(AreaMode::Defined),
       "256: 0@0-767\n256: 0@0-767\n256: 0@0-767\n243: 0@0-767\n"},
      {"undefined with a hole", Cr80(AreaMode::Undefined, AreaRects{{{10, 100, 50, 300}}}),
       "100: " + full + "\n200: 0@0-114 8@115-124 0@125-164 8@165-748 0@749-767\n256: " + full +
           "\n256: " + full + "\n199: " + full + "\n"},
      {"defined, span cut at the area's edge",
       Cr80(AreaMode::Defined, AreaRects{{{600, 0, 825, 1200}}}),
       "256: 0@0-714 8@715-748 0@749-767\n256: 0@0-714 8@715-748 0@749-767\n"
       "256: 0@0-714 8@715-748 0@749-767\n243: 0@0-714 8@715-748 0@749-767\n"},
      {"area cut at the head's end", OverlaySide{AreaMode::Full, {}, 700, 634, 3},
       "3: 0@0-699 8@700-767\n"},
      {"no lines", OverlaySide{AreaMode::Full, {}, 115, 634, 0}, ""},
  };
  for (const Case& c : cases) {
    VectorSink sink;
    EXPECT_EQ(Build(c.side, sink), c.records) << c.name;
  }
}

// Two builds of the same side must give equal bytes. With failAfter set to 1, the build must
// return false with exactly one record stored.
TEST(OverlayRecords, SameBytesEveryTimeAndRefusingSinkReported) {
  const OverlaySide side =
      Cr80(AreaMode::Undefined, AreaRects{{{10, 100, 50, 300}, {60, 200, 90, 900}}});
  VectorSink first, second;
  Build(side, first);
  Build(side, second);
  EXPECT_EQ(first.bytes, second.bytes);

  std::array<std::uint8_t, kRecordSize> scratch{};
  VectorSink refusing;
  refusing.failAfter = 1;
  EXPECT_FALSE(BuildOverlayRecords(side, scratch, refusing));
  EXPECT_EQ(refusing.records(), 1u);
}

}  // namespace
}  // namespace render
