// The sideways shift of one print line, against a dot-by-dot statement.
#include "langmon/protocol/line_shift.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace langmon {
namespace {

using Line = std::array<std::uint8_t, kLineBytes>;

// Expands a line into its 768 four-bit dots: byte x holds dot x in its low half and dot x+384 in
// its high half.
std::array<int, kLineDots> Dots(const Line& line) {
  std::array<int, kLineDots> dots{};
  for (int x = 0; x < 384; ++x) {
    dots[x] = line[x] & 0x0F;
    dots[x + 384] = line[x] >> 4;
  }
  return dots;
}

// After a shift, dot x must hold the old dot x minus shift, or 0 when that lies outside the line.
// The shifts straddle 384 and 768 and include 100000 and the lowest int.
TEST(LineShift, MovesEveryDotAndClearsWhatIsLeftEmpty) {
  // A fixed seed keeps the random lines the same on every run.
  std::mt19937 random(7);
  for (int shift : {0,    1,   3,    -3,  -1,   17,  -17,  200,    -200,           383, -383, 384,
                    -384, 385, -385, 767, -767, 768, -768, 100000, -2147483647 - 1}) {
    Line line;
    for (auto& b : line) b = static_cast<std::uint8_t>(random());
    const auto before = Dots(line);
    ShiftLine(line, shift);
    const auto after = Dots(line);
    for (int x = 0; x < kLineDots; ++x) {
      // Computed in long long because x minus the lowest int overflows an int.
      const long long from = static_cast<long long>(x) - shift;
      const int expected = (from >= 0 && from < kLineDots) ? before[from] : 0;
      ASSERT_EQ(after[x], expected) << "shift " << shift << " dot " << x;
    }
  }
}

TEST(LineShift, ThreeDotsEitherWay) {
  Line line;
  line.fill(0xFF);
  Line right = line;
  ShiftLine(right, 3);
  EXPECT_EQ(right[0], 0xF0);  // dots 0-2 empty, dots 384-386 from dots 381-383
  EXPECT_EQ(right[2], 0xF0);
  EXPECT_EQ(right[3], 0xFF);
  Line left = line;
  ShiftLine(left, -3);
  EXPECT_EQ(left[380], 0xFF);
  EXPECT_EQ(left[381], 0x0F);  // dots 765-767 empty, dots 381-383 from dots 384-386
  EXPECT_EQ(left[383], 0x0F);
}

}  // namespace
}  // namespace langmon
