/*
 * Checks the dither and luminance tables built into caller buffers, and the Ink conversion. With
 * dye-sub, 256-byte level tables for each cell k come first and the threshold matrix follows at
 * MatrixOffset(true). Without dye-sub, the matrix starts at byte 0. A buffer too small must be
 * refused without any byte written.
 */
#include "render/raster/tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace render {
namespace {

TEST(DitherTables, DyeSubTablesComeFirstAndFollowTheBayerThresholds) {
  std::vector<std::uint8_t> element(kDitherTablesSize, 0xAA);
  ASSERT_TRUE(BuildDitherTables(element, true));
  struct Case {
    int k, v, level;
  };
  const Case cases[] = {
      {0, 0, 0},  {0, 1, 1},    {0, 15, 1},    {0, 16, 1}, {0, 17, 2},
      {3, 15, 0}, {3, 239, 14}, {1, 12, 0},    {1, 13, 1}, {5, 8, 1},
      {4, 8, 0},  {7, 240, 15}, {15, 255, 15}, {10, 2, 1}, {10, 1, 0},
  };
  for (const Case& c : cases) {
    // Entry 256*k+v is the level for cell k at ink v; for example k=0, v=17 gives level 2.
    EXPECT_EQ(element[256 * c.k + c.v], c.level) << "k=" << c.k << " v=" << c.v;
  }
  EXPECT_EQ(0, std::memcmp(element.data() + MatrixOffset(true), kThresholdMatrix.data(), 256));
}

TEST(DitherTables, MatrixFirstWithoutDyeSubAndTooSmallRefused) {
  std::vector<std::uint8_t> element(kDitherTablesSize, 0xAA);
  ASSERT_TRUE(BuildDitherTables(element, false));
  EXPECT_EQ(0, std::memcmp(element.data(), kThresholdMatrix.data(), 256));
  // The buffer starts filled with 0xAA, so a zero at byte 4351 shows the builder writes this far
  // even without the dye-sub tables.
  EXPECT_EQ(element[4351], 0);
  std::vector<std::uint8_t> small(kDitherTablesSize - 1, 0xAA);
  EXPECT_FALSE(BuildDitherTables(small, true));
  EXPECT_EQ(small[0], 0xAA);
}

TEST(LuminanceTables, HoldTheThreeWeightsAndMatchInk) {
  std::vector<std::uint8_t> element(kLuminanceTablesSize);
  ASSERT_TRUE(BuildLuminanceTables(element));
  auto at = [&](int table, int i) {
    std::uint16_t v;
    std::memcpy(&v, element.data() + 2 * (256 * table + i), 2);
    return v;
  };
  // The three tables hold 256 16-bit entries each, 77, 151 and 28 times the index, which is 1536
  // bytes; 1535 is one byte short.
  EXPECT_EQ(at(0, 255), 77 * 255);
  EXPECT_EQ(at(1, 100), 151 * 100);
  EXPECT_EQ(at(2, 3), 28 * 3);
  EXPECT_FALSE(BuildLuminanceTables(std::span<std::uint8_t>(element).first(1535)));

  // Red sits in the lowest byte; the highest byte is ignored.
  EXPECT_EQ(Ink(0xFFFFFF), 0);
  EXPECT_EQ(Ink(0xFF000000), 255);
  EXPECT_EQ(Ink(0x0000FF), 179);
  EXPECT_EQ(Ink(0xFF0000), 228);
  EXPECT_EQ(Ink(0xF7F7F7), 8);
}

}  // namespace
}  // namespace render
