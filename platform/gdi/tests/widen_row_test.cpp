// Packed R, G, B rows widened into the surface's order, for every width a
// vector step and its tail can meet.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/raster_decode.h"

namespace {

TEST(WidenRow, GivesEachPixelItsBytesAndAnOpaqueFourth) {
  for (int width = 1; width <= 40; ++width) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(3 * width));
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(7 * i + 1);
    // One byte past the row stays as it was.
    std::vector<unsigned char> out(static_cast<std::size_t>(4 * width + 1), 0x5A);
    platform::gdi::WidenRow(rgb.data(), out.data(), width);
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(out[4 * x + c], rgb[3 * x + c]) << "width " << width << " pixel " << x;
      ASSERT_EQ(out[4 * x + 3], 0xFF) << "width " << width << " pixel " << x;
    }
    EXPECT_EQ(out.back(), 0x5A) << "width " << width;
  }
}

}  // namespace
