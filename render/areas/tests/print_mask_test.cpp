/*
 * Masks 634-pixel lines of ink with origin 2 and compares the runs of kept and whitened pixels for
 * each mode and rectangle set.
 */
#include "render/areas/print_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace render {
namespace {

constexpr std::uint32_t kInk = 0x000000;

// 'x' for a pixel left as drawn, '.' for a whitened one, over runs of the line.
std::string Runs(const std::vector<std::uint32_t>& line) {
  std::string out;
  char last = 0;
  int start = 0;
  // Running i one past the end gives c = 0, which differs from both marks and flushes the last
  // run.
  for (int i = 0; i <= static_cast<int>(line.size()); ++i) {
    const char c = i == static_cast<int>(line.size()) ? 0 : (line[i] == kWhitePixel ? '.' : 'x');
    if (c != last) {
      if (last)
        out += std::string(1, last) + std::to_string(start) + "-" + std::to_string(i - 1) + " ";
      last = c;
      start = i;
    }
  }
  return out;
}

TEST(PrintMask, WhitensOutsideOrInsideTheAreas) {
  struct Case {
    const char* name;
    AreaMode mode;
    AreaRects rects;
    std::int32_t y;
    std::string runs;
  };
  const AreaRects chip{{{100, 0, 200, 1200}}};
  const AreaRects two{{{100, 0, 200, 10}, {500, 5, 825, 10}}};
  const Case cases[] = {
      {"undefined: chip kept free (CR-80, origin 2)", AreaMode::Undefined, chip, 2,
       "x0-97 .98-197 x198-633 "},
      {"defined: only the chip printed", AreaMode::Defined, chip, 2, ".0-97 x98-197 .198-633 "},
      {"defined, no rectangles: all white", AreaMode::Defined, AreaRects{}, 2, ".0-633 "},
      {"undefined, no rectangles: unchanged", AreaMode::Undefined, AreaRects{}, 2, "x0-633 "},
      {"full card: unchanged", AreaMode::Full, chip, 2, "x0-633 "},
      {"defined, line meets no rectangle", AreaMode::Defined, two, 12, ".0-633 "},
      {"span past the line end is cut", AreaMode::Undefined, two, 7,
       "x0-97 .98-197 x198-497 .498-633 "},
      {"defined, two spans", AreaMode::Defined, two, 7, ".0-97 x98-197 .198-497 x498-633 "},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> line(634, kInk);
    MaskPrintLine(line, c.mode, c.rects, 2, c.y);
    EXPECT_EQ(Runs(line), c.runs) << c.name;
  }
}

}  // namespace
}  // namespace render
