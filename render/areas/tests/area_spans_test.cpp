/*
 * Checks AreaSpans against a table of rectangle layouts, AreaModeFor against areaOptions values
 * for each side and use, and ReadAreaRects against bytes stored little-endian at the offsets of
 * its 80-byte layout.
 */
#include "render/areas/area_spans.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/byte_order.h"

namespace render {
namespace {

// Entries not listed stay all zero, an empty rectangle, so they add no span.
AreaRects Rects(std::initializer_list<AreaRect> list) {
  AreaRects rects{};
  std::copy(list.begin(), list.end(), rects.begin());
  return rects;
}

TEST(AreaSpans, BuildsSortedMergedSpans) {
  struct Case {
    const char* name;
    AreaRects rects;
    std::int32_t xOrigin, y;
    std::vector<AreaSpan> spans;
  };
  // With xOrigin 2, the rectangle 100-200 gives [98, 198). In the overlap chain, 0-10 and 5-20
  // overlap and 19-30 overlaps that, giving [0, 30), while 31-40 leaves a gap at 30 and stays
  // separate.
  const Case cases[] = {
      {"one rectangle", Rects({{100, 0, 200, 1200}}), 2, 0, {{98, 198}}},
      {"top included, bottom excluded", Rects({{10, 5, 20, 9}}), 0, 5, {{10, 20}}},
      {"below the rectangle", Rects({{10, 5, 20, 9}}), 0, 9, {}},
      {"above the rectangle", Rects({{10, 5, 20, 9}}), 0, 4, {}},
      {"left not below right", Rects({{20, 0, 20, 10}, {30, 0, 10, 10}}), 0, 1, {}},
      {"origin at or right of the rectangle", Rects({{0, 0, 50, 10}}), 50, 1, {}},
      {"origin inside starts at 0", Rects({{0, 0, 50, 10}}), 2, 1, {{0, 48}}},
      {"touching rectangles form one span",
       Rects({{100, 0, 200, 10}, {200, 0, 300, 10}}),
       0,
       1,
       {{100, 300}}},
      {"sorted by start",
       Rects({{400, 0, 500, 10}, {10, 0, 20, 10}, {200, 0, 250, 10}}),
       0,
       1,
       {{10, 20}, {200, 250}, {400, 500}}},
      {"nested keeps the larger end",
       Rects({{100, 0, 400, 10}, {150, 0, 200, 10}}),
       0,
       1,
       {{100, 400}}},
      {"overlap chain",
       Rects({{0, 0, 10, 9}, {5, 0, 20, 9}, {19, 0, 30, 9}, {31, 0, 40, 9}}),
       0,
       0,
       {{0, 30}, {31, 40}}},
      {"all five",
       Rects({{0, 0, 1, 9}, {2, 0, 3, 9}, {4, 0, 5, 9}, {6, 0, 7, 9}, {8, 0, 9, 9}}),
       0,
       0,
       {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}}},
  };
  for (const Case& c : cases) {
    AreaSpanList out;
    // Prefilling with -1 makes the end-mark check fail unless AreaSpans writes out[count] itself.
    out.fill({-1, -1});
    const std::size_t count = AreaSpans(c.rects, c.xOrigin, c.y, out);
    ASSERT_EQ(count, c.spans.size()) << c.name;
    for (std::size_t i = 0; i < count; ++i)
      EXPECT_EQ(out[i], c.spans[i]) << c.name << " span " << i;
    EXPECT_EQ(out[count], AreaSpan{}) << c.name << ": list not ended";
  }
}

TEST(AreaSpans, ModeFromAreaOptions) {
  struct Case {
    std::uint32_t options;
    bool back;
    AreaUse use;
    AreaMode mode;
  };
  // Each case pairs an options value with a side and a use. Bits that apply to one side or one use
  // give Full when asked for the other.
  const Case cases[] = {
      {0x30704000, false, AreaUse::Print, AreaMode::Full},  // shipped default
      {0x30704000, true, AreaUse::Overlay, AreaMode::Full},
      {0x00108000, false, AreaUse::Print, AreaMode::Defined},
      {0x00108000, false, AreaUse::Overlay, AreaMode::Full},  // applies to print only
      {0x00210000, false, AreaUse::Overlay, AreaMode::Undefined},
      {0x00318000, false, AreaUse::Print, AreaMode::Defined},  // defined wins
      {0x0030C000, false, AreaUse::Print, AreaMode::Full},     // full card wins
      {0x00300000, false, AreaUse::Print, AreaMode::Full},     // no mode bit
      {0x00308000, true, AreaUse::Print, AreaMode::Full},      // front bits, back side
      {0x10800000, true, AreaUse::Print, AreaMode::Defined},
      {0x21000000, true, AreaUse::Overlay, AreaMode::Undefined},
      {0x21000000, false, AreaUse::Overlay, AreaMode::Full},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AreaModeFor(c.options, c.back, c.use), c.mode)
        << std::hex << c.options << " back=" << c.back
        << " overlay=" << (c.use == AreaUse::Overlay);
  }
}

TEST(AreaSpans, ReadsRectanglesFromRecordBytes) {
  std::vector<std::uint8_t> bytes(80);
  // Each rectangle takes 16 bytes as left, top, right, bottom. Offsets 0, 8 and 12 are therefore
  // rectangle 0's left, right and bottom, and offset 64 is rectangle 4's left.
  platform::StoreLE32(bytes.data() + 0, 100);
  platform::StoreLE32(bytes.data() + 8, 200);
  platform::StoreLE32(bytes.data() + 12, 1200);
  // Stored as the unsigned bit pattern of -5, the value must read back as a signed -5.
  platform::StoreLE32(bytes.data() + 64, static_cast<std::uint32_t>(-5));
  AreaRects rects{};
  ASSERT_TRUE(ReadAreaRects(bytes, rects));
  EXPECT_EQ(rects[0].left, 100);
  EXPECT_EQ(rects[0].top, 0);
  EXPECT_EQ(rects[0].right, 200);
  EXPECT_EQ(rects[0].bottom, 1200);
  EXPECT_EQ(rects[4].left, -5);
  // After the 79-byte read fails, the marked value must still be 7, so a short read leaves out
  // untouched.
  rects[1].left = 7;
  EXPECT_FALSE(ReadAreaRects(std::span<const std::uint8_t>(bytes).first(79), rects));
  EXPECT_EQ(rects[1].left, 7);
}

}  // namespace
}  // namespace render
