#include "render/raster/line_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "render/raster/tests/page_buffers.h"
#include "render/raster/tests/reference_renderer.h"
#include "render/raster/tests/sample_card.h"

namespace render {
namespace {

using testing::DotLevel;
using testing::PageBuffers;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kInk8 = 0xF7F7F7;
constexpr std::uint32_t kInk128 = 0x7F7F7F;

TEST(LeftDot, PlacesTheImageableAreaOnTheHeadWithinLimits) {
  EXPECT_EQ(LeftDot(2, 638, 0), 115);  // CR-80
  EXPECT_EQ(LeftDot(2, 618, 0), 135);  // CR-79
  EXPECT_EQ(LeftDot(2, 638, -100), 15);
  EXPECT_EQ(LeftDot(2, 638, -200), 0);
  EXPECT_EQ(LeftDot(700, 638, 0), 672);
}

TEST(LineRenderer, StartRefusesMissingOrWrongBuffers) {
  struct Case {
    const char* what;
    void (*spoil)(RasterPage&);
  };
  const Case cases[] = {
      {"ribbon 6", [](RasterPage& p) { p.ribbonType = 6; }},
      {"ribbon -1", [](RasterPage& p) { p.ribbonType = -1; }},
      {"leftDot 673", [](RasterPage& p) { p.leftDot = 673; }},
      {"short history", [](RasterPage& p) { p.history = p.history.first(685); }},
      {"no dither tables", [](RasterPage& p) { p.ditherTables = {}; }},
      {"dye-sub without its tables",
       [](RasterPage& p) {
         p.ribbonType = 5;
         p.ditherHasDyeSub = false;
       }},
      {"dye-sub without scratch row",
       [](RasterPage& p) {
         p.ribbonType = 5;
         p.ditherHasDyeSub = true;
         p.historyScratch = {};
       }},
      {"diffusion without error row",
       [](RasterPage& p) {
         p.errorDiffusion = true;
         p.errorRowB = p.errorRowB.first(10);
       }},
  };
  for (const Case& c : cases) {
    PageBuffers buffers;
    RasterPage page = buffers.Page(1, false, 0);
    c.spoil(page);
    LineRenderer renderer;
    EXPECT_FALSE(renderer.Start(page)) << c.what;
    // An unusable renderer still hands out a clean, empty record.
    std::vector<std::uint32_t> line(10, kBlack);
    buffers.first.fill(0xFF);
    renderer.Render(line, 0, buffers.first);
    EXPECT_EQ(buffers.first[0], 0x8C) << c.what;
    for (std::size_t i = 1; i < kRecordSize; ++i) ASSERT_EQ(buffers.first[i], 0) << c.what;
  }
}

TEST(LineRenderer, MatrixLevelsOnColdHistory) {
  // black followed by black, black followed by white, white.
  struct Case {
    int ribbon, blackBlack, blackWhite, white;
  };
  const Case cases[] = {
      {0, 14, 15, 1}, {1, 15, 15, 1}, {2, 15, 15, 1}, {3, 14, 15, 1}, {4, 15, 15, 1},
  };
  for (const Case& c : cases) {
    PageBuffers buffers;
    LineRenderer renderer;
    ASSERT_TRUE(renderer.Start(buffers.Page(c.ribbon, false, 0)));
    const std::vector<std::uint32_t> line = {kBlack, kBlack, kWhite, kWhite};
    renderer.Render(line, 0, buffers.first);
    EXPECT_EQ(DotLevel(buffers.first, 0), c.blackBlack) << "ribbon " << c.ribbon;
    EXPECT_EQ(DotLevel(buffers.first, 1), c.blackWhite) << "ribbon " << c.ribbon;
    EXPECT_EQ(DotLevel(buffers.first, 2), c.white) << "ribbon " << c.ribbon;
  }
}

TEST(LineRenderer, MatrixHistoryBuildsUpOverLines) {
  // Ribbon 0 weighs the neighbours: the third black line is cooler inside.
  PageBuffers buffers;
  LineRenderer renderer;
  ASSERT_TRUE(renderer.Start(buffers.Page(0, false, 0)));
  const std::vector<std::uint32_t> line(10, kBlack);
  for (int y = 0; y < 3; ++y) renderer.Render(line, y, buffers.first);
  EXPECT_EQ(DotLevel(buffers.first, 0), 13);
  EXPECT_EQ(DotLevel(buffers.first, 1), 12);
  EXPECT_EQ(DotLevel(buffers.first, 9), 14);

  // Ribbon 1 blends: a long black area settles at the hottest history.
  PageBuffers blended;
  ASSERT_TRUE(renderer.Start(blended.Page(1, false, 0)));
  for (int y = 0; y < 40; ++y) renderer.Render(line, y, blended.first);
  EXPECT_EQ(DotLevel(blended.first, 5), 11);
  for (std::size_t i = 1; i <= 10; ++i) EXPECT_LE(blended.history[i], 31);
}

TEST(LineRenderer, PlacesDotsOnTheHead) {
  PageBuffers buffers;
  LineRenderer renderer;
  // Head position 400 is the high half of data byte 16.
  ASSERT_TRUE(renderer.Start(buffers.Page(1, false, 115)));
  std::vector<std::uint32_t> line(634, kWhite);
  line[400 - 115] = kBlack;
  buffers.first.fill(0xEE);
  renderer.Render(line, 0, buffers.first);
  EXPECT_EQ(buffers.first[0], 0x8C);
  EXPECT_EQ(buffers.first[1], 0);
  EXPECT_EQ(buffers.first[2 + 16], 0xF0);   // left of leftDot in the low half
  EXPECT_EQ(buffers.first[2 + 114], 0x10);  // left of leftDot: low half empty
  EXPECT_EQ(buffers.first[2 + 115], 0x11);
  EXPECT_EQ(buffers.first[2 + 383], 0x01);  // beyond the last pixel (748): high half empty

  // From leftDot 672 only 96 pixels fit; the rest is dropped.
  PageBuffers right;
  ASSERT_TRUE(renderer.Start(right.Page(1, false, 672)));
  const std::vector<std::uint32_t> black(672, kBlack);
  renderer.Render(black, 0, right.first);
  for (int x = 0; x < 672; ++x) ASSERT_EQ(DotLevel(right.first, x), 0) << x;
  for (int x = 672; x < 768; ++x) ASSERT_EQ(DotLevel(right.first, x), 15) << x;
}

TEST(LineRenderer, DyeSubLevelsOnColdHistory) {
  PageBuffers buffers;
  LineRenderer renderer;
  ASSERT_TRUE(renderer.Start(buffers.Page(5, false, 0)));
  const std::vector<std::uint32_t> line = {kBlack, kWhite, kWhite, kInk8, kInk8, kInk8, kInk8};
  renderer.Render(line, 0, buffers.first);
  EXPECT_EQ(DotLevel(buffers.first, 0), 15);
  EXPECT_EQ(DotLevel(buffers.first, 1), 0);
  // Ink 8 on line 0 (history still cold, the black dot is two away): tables
  // 12, 0, 4 and 8 at head positions 3..6.
  EXPECT_EQ(DotLevel(buffers.first, 3), 0);
  EXPECT_EQ(DotLevel(buffers.first, 4), 1);
  EXPECT_EQ(DotLevel(buffers.first, 5), 0);
  EXPECT_EQ(DotLevel(buffers.first, 6), 1);
  // Next to a hot dot the history takes ink away: ink 8 - 7 = 1 < 3 on table 8.
  PageBuffers warm;
  ASSERT_TRUE(renderer.Start(warm.Page(5, false, 0)));
  const std::vector<std::uint32_t> nextToBlack = {kBlack, kBlack, kInk8};
  renderer.Render(nextToBlack, 0, warm.first);
  EXPECT_EQ(DotLevel(warm.first, 2), 0);
}

// The dye-sub levels are computed while the tables are the standard ones;
// tables the element holds otherwise are read as they stand.
TEST(LineRenderer, DyeSubReadsTablesThatDifferFromTheStandard) {
  PageBuffers standard, changed;
  LineRenderer renderer;
  const std::vector<std::uint32_t> line(40, kInk8);
  ASSERT_TRUE(renderer.Start(standard.Page(5, false, 0)));
  renderer.Render(line, 0, standard.first);
  RasterPage page = changed.Page(5, false, 0);
  // Table 4 (head positions 1, 5, ...; line 0) gives level 9 for ink 8.
  changed.dither[256 * 4 + 8] = 9;
  ASSERT_TRUE(renderer.Start(page));
  renderer.Render(line, 0, changed.first);
  for (int x = 0; x < 40; ++x) {
    EXPECT_EQ(DotLevel(changed.first, x), x % 4 == 1 ? 9 : DotLevel(standard.first, x)) << x;
  }
}

TEST(LineRenderer, DyeSubSmoothsHistoryOverFifteenBytes) {
  PageBuffers buffers;
  LineRenderer renderer;
  ASSERT_TRUE(renderer.Start(buffers.Page(5, false, 0)));
  std::vector<std::uint32_t> line(672, kWhite);
  line[0] = kBlack;    // history 63 at byte 1
  line[671] = kBlack;  // history 63 at byte 672, which is neither smoothed nor counted
  renderer.Render(line, 0, buffers.first);
  for (int j = 0; j <= 8; ++j) EXPECT_EQ(buffers.history[j], 63 / 15) << j;
  for (int j = 9; j <= 671; ++j) ASSERT_EQ(buffers.history[j], 0) << j;
  EXPECT_EQ(buffers.history[672], 63);
}

TEST(LineRenderer, DiffusionSpreadsTheError) {
  PageBuffers buffers;
  LineRenderer renderer;
  ASSERT_TRUE(renderer.Start(buffers.Page(0, true, 0)));
  const std::vector<std::uint32_t> line(8, kInk128);
  renderer.Render(line, 0, buffers.first);
  EXPECT_EQ(DotLevel(buffers.first, 0), 15);  // dot, error -127
  EXPECT_EQ(DotLevel(buffers.first, 1), 1);   // no dot, next pixel counts as a dot
  EXPECT_EQ(DotLevel(buffers.first, 2), 15);  // dot again
  EXPECT_EQ(buffers.ErrorA(2), -714);         // pixel 0's error for the next line
}

TEST(LineRenderer, DiffusionKeepsTheInkDensity) {
  for (int ribbon : {1, 3}) {
    PageBuffers buffers;
    LineRenderer renderer;
    ASSERT_TRUE(renderer.Start(buffers.Page(ribbon, true, 0)));
    const std::vector<std::uint32_t> line(600, 0xBFBFBF);  // ink 64
    int dots = 0;
    for (int y = 0; y < 200; ++y) {
      renderer.Render(line, y, buffers.first);
      for (int x = 0; x < 600; ++x) dots += DotLevel(buffers.first, x) > 1;
    }
    EXPECT_NEAR(dots / (600.0 * 200.0), 64.0 / 255.0, 0.02) << "ribbon " << ribbon;
  }
}

}  // namespace
}  // namespace render

namespace render {
namespace {

// A page with every kind of content: noise of all inks, white runs, black
// runs, grey steps and a short white gap inside ink.
std::vector<std::uint32_t> MixedPage(int width, int lines) {
  std::vector<std::uint32_t> page(static_cast<std::size_t>(width) * lines, kWhite);
  std::uint32_t seed = 7;
  for (int y = 0; y < lines; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      std::uint32_t& p = page[static_cast<std::size_t>(y) * width + x];
      const int band = (x / 40 + y / 25) % 6;
      if (band == 0) p = seed;  // colour noise; the unused top byte too
      if (band == 1) p = (seed >> 28) < 3 ? kBlack : kWhite;    // sparse dots
      if (band == 2) p = kBlack;                                // solid
      if (band == 3) p = testing::Grey((x * 7 + y * 3) % 256);  // ramps
      if (band == 4 && (x + y) % 9 < 4) p = kInk128;            // stripes
    }
  }
  return page;
}

// The reference's error row as the renderer stores it.
std::vector<std::uint8_t> RowBytes(const std::vector<std::int16_t>& row) {
  std::vector<std::uint8_t> bytes(row.size() * 2);
  std::memcpy(bytes.data(), row.data(), bytes.size());
  return bytes;
}

// How the fast renderer is driven beside the step-by-step one: lines a
// group at a time (1: Render), on error rows that start as given.
struct Drive {
  int group = 1;
  std::int16_t startA = 0, startB = 0;  // every entry of the error rows at page start
};

// Renders a page with the fast renderer beside the step-by-step one and
// stops at the first line where records differ, or history or error rows
// after a group.
void ExpectSameAsStepByStep(const std::vector<std::uint32_t>& page, int width, int lines,
                            int ribbon, bool diffusion, int leftDot, Drive drive = {}) {
  testing::ReferencePage reference{ribbon, diffusion, leftDot};
  std::fill(reference.a.begin(), reference.a.end(), drive.startA);
  std::fill(reference.b.begin(), reference.b.end(), drive.startB);
  PageBuffers buffers;
  buffers.errorA = RowBytes(reference.a);
  buffers.errorB = RowBytes(reference.b);
  LineRenderer renderer;
  ASSERT_TRUE(renderer.Start(buffers.Page(ribbon, diffusion, leftDot)));
  std::array<std::uint8_t, kRecordSize> expected{};
  std::vector<std::array<std::uint8_t, kRecordSize>> records(static_cast<std::size_t>(drive.group));
  std::vector<std::span<const std::uint32_t>> group(records.size());
  auto line = [&](int y) {
    return std::span<const std::uint32_t>(page.data() + static_cast<std::size_t>(y) * width,
                                          static_cast<std::size_t>(width));
  };
  const std::string what = "ribbon " + std::to_string(ribbon) + " diffusion " +
                           std::to_string(diffusion) + " width " + std::to_string(width) +
                           " group " + std::to_string(drive.group) + " line ";
  for (int y = 0; y < lines; y += drive.group) {
    const int count = std::min(drive.group, lines - y);
    if (drive.group == 1) {
      renderer.Render(line(y), y, records[0]);
    } else {
      for (int k = 0; k < count; ++k) group[k] = line(y + k);
      renderer.RenderLines(std::span(group).first(count), y, std::span(records).first(count));
    }
    for (int k = 0; k < count; ++k) {
      reference.Render(line(y + k).data(), width, y + k, expected);
      ASSERT_EQ(records[k], expected) << what << y + k;
    }
    ASSERT_EQ(buffers.history, reference.history) << what << y;
    if (!diffusion) continue;
    ASSERT_EQ(buffers.errorA, RowBytes(reference.a)) << what << y;
    ASSERT_EQ(buffers.errorB, RowBytes(reference.b)) << what << y;
  }
}

TEST(LineRenderer, MatchesTheStepByStepAlgorithmOnWholePages) {
  struct Case {
    int ribbon;
    bool diffusion;
    int leftDot;
    int width;
  };
  const Case cases[] = {
      {0, false, 115, 634}, {1, false, 115, 634}, {2, false, 3, 672},   {3, false, 600, 200},
      {4, false, 0, 13},    {0, true, 115, 634},  {1, true, 115, 634},  {2, true, 0, 672},
      {3, true, 400, 400},  {4, true, 7, 1},      {5, false, 115, 634}, {5, false, 0, 672},
      {5, false, 672, 9},
  };
  for (const Case& c : cases) {
    const int lines = 120;
    ExpectSameAsStepByStep(MixedPage(c.width, lines), c.width, lines, c.ribbon, c.diffusion,
                           c.leftDot);
  }
  // A whole card: photo, text, a logo and white space, where the fast steps
  // for white lines and settled errors do much of the work.
  const auto card = testing::RealisticCard();
  for (const Case& c : {Case{1, false, 115, 0}, Case{1, true, 115, 0}, Case{3, true, 115, 0},
                        Case{5, false, 115, 0}}) {
    ExpectSameAsStepByStep(card, testing::kCardPixels, testing::kCardLines, c.ribbon, c.diffusion,
                           c.leftDot);
  }
}

TEST(LineRenderer, LinesTogetherMatchTheStepByStepAlgorithm) {
  // Error diffusion decides a group's dots in one wave, each line trailing
  // the one above: widths that are no multiple of a vector, down to one
  // pixel; groups of every size up to the most, and a last group cut
  // short; both ways of summing the history (ribbon 3 weighs it). The
  // methods without diffusion render groups line by line.
  struct Case {
    int ribbon, leftDot, width, lines, group;
  };
  const Case cases[] = {
      {1, 115, 634, 121, kLinesAtOnce},
      {3, 115, 634, 121, kLinesAtOnce},
      {0, 0, 672, 64, kLinesAtOnce},
      {2, 400, 400, 50, 7},
      {4, 7, 1, 40, kLinesAtOnce},
      {3, 0, 2, 40, kLinesAtOnce},
      {1, 0, 3, 33, 5},
      {3, 5, 5, 33, kLinesAtOnce},
      {1, 0, 8, 20, 3},
      {1, 0, 15, 40, 2},
      {3, 0, 17, 40, kLinesAtOnce},
      {1, 0, 23, 30, 4},
      {1, 0, 33, 47, kLinesAtOnce},
      {3, 0, 100, 35, 9},
      {1, 0, 671, 40, kLinesAtOnce},
      {1, 0, 40, 1, kLinesAtOnce},
      {3, 0, 40, 2, kLinesAtOnce},
      {1, 0, 40, 3, kLinesAtOnce},
      {1, 0, 40, 17, kLinesAtOnce},
      {1, 0, 40, 16, 16},
      {0, 115, 634, 121, 2},
      {1, 0, 24, 121, 2},
      {1, 0, 25, 121, 2},
      {3, 0, 31, 121, 2},
  };
  for (const Case& c : cases) {
    for (const bool diffusion : {true, false}) {
      ExpectSameAsStepByStep(MixedPage(c.width, c.lines), c.width, c.lines, c.ribbon, diffusion,
                             c.leftDot, {c.group});
    }
  }
  ExpectSameAsStepByStep(MixedPage(634, 40), 634, 40, 5, false, 115, {kLinesAtOnce});
  const auto card = testing::RealisticCard();
  for (int ribbon : {1, 3}) {
    ExpectSameAsStepByStep(card, testing::kCardPixels, testing::kCardLines, ribbon, true, 115,
                           {kLinesAtOnce});
  }
}

TEST(LineRenderer, LinesTogetherMatchTheStepByStepAlgorithmOnExtremeValues) {
  // Solid black, solid white and every other pixel black, on error rows
  // that start at the ends of their 16 bits: every sum wraps as the
  // step-by-step rows do.
  struct Case {
    const char* what;
    std::uint32_t even, odd;
    std::int16_t startA, startB;
  };
  const Case cases[] = {
      {"black", kBlack, kBlack, 0, 0},
      {"white", kWhite, kWhite, 0, 0},
      {"alternating", kBlack, kWhite, 0, 0},
      {"black on high errors", kBlack, kBlack, 32767, 32767},
      {"white on low errors", kWhite, kWhite, -32768, -32768},
      {"alternating on mixed errors", kBlack, kWhite, 32000, -32000},
      {"white on errors that round to one share", kWhite, kWhite, 48, -48},
  };
  for (const Case& c : cases) {
    for (const int width : {1, 7, 40, 672}) {
      const int lines = 37;
      std::vector<std::uint32_t> page(static_cast<std::size_t>(width) * lines);
      for (std::size_t i = 0; i < page.size(); ++i) page[i] = i % 2 ? c.odd : c.even;
      for (const int ribbon : {1, 3}) {
        SCOPED_TRACE(c.what);
        ExpectSameAsStepByStep(page, width, lines, ribbon, true, 0,
                               {kLinesAtOnce, c.startA, c.startB});
        ExpectSameAsStepByStep(page, width, lines, ribbon, true, 0, {1, c.startA, c.startB});
      }
    }
  }
}

TEST(LineRenderer, LinesOfUnequalLengthRenderOneAfterTheOther) {
  const auto page = MixedPage(60, 3);
  PageBuffers groupBuffers, singleBuffers;
  LineRenderer together, single;
  ASSERT_TRUE(together.Start(groupBuffers.Page(1, true, 0)));
  ASSERT_TRUE(single.Start(singleBuffers.Page(1, true, 0)));
  const std::span<const std::uint32_t> lines[] = {
      {page.data(), 60}, {page.data() + 60, 40}, {page.data() + 120, 60}};
  std::array<std::array<std::uint8_t, kRecordSize>, 3> records{}, expected{};
  together.RenderLines(lines, 0, records);
  for (int k = 0; k < 3; ++k) single.Render(lines[k], k, expected[k]);
  EXPECT_EQ(records, expected);
  EXPECT_EQ(groupBuffers.errorA, singleBuffers.errorA);
  EXPECT_EQ(groupBuffers.errorB, singleBuffers.errorB);
  EXPECT_EQ(groupBuffers.history, singleBuffers.history);
}

}  // namespace
}  // namespace render
