// A page goes from surface to panel stream without heap allocation per line:
// every operator new of this test binary is counted. Only a new 64 KiB
// stream chunk (the chunk and its place in the chunk list) may allocate.
#include <gtest/gtest.h>

#include "common/devmode/tests/settings_test_support.h"
#include "render/tests/core_page.h"
#include "render/tests/fake_form_source.h"
#include "testing/allocation_counter.h"

namespace render {
namespace {

TEST(PageAllocation, ConvertingAPageAllocatesNothing) {
  // Portrait in place, a rotated front and landscape (both gathered), with a
  // masked print area and error diffusion on one of them.
  for (auto settings :
       {std::initializer_list<const char*>{},
        {"jobOptions=0x20000510", "resinDither=1"},
        {"dmOrientation=2", "areaOptions=0x30710000", "overlayAreasFront.0=100,0,200,1200"}}) {
    devmode::SettingsRecord s = devmode::testing::With(settings);
    testing::FakeFormSource forms;
    Geometry g;
    ASSERT_TRUE(ComputeGeometry(forms, s, g));
    const bool landscape = Landscape(s);
    const int width = landscape ? g.printableLength() : g.printableWidth();
    const int height = landscape ? g.printableWidth() : g.printableLength();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0xFFFFFF);
    for (int y = 200; y < 260; ++y) {
      for (int x = 20; x < 400; ++x) pixels[y * width + x] = (x * 7 + y) & 0xFF;  // grey ramp
    }
    SurfaceView view{reinterpret_cast<std::uint8_t*>(pixels.data()), width * 4, width, height};

    testing::CorePage page(s, g, 115);
    const long before = testing_support::AllocationCount();
    ASSERT_TRUE(page.Convert(view));
    const long chunks_added = static_cast<long>(page.stream.length() / kChunkCapacity);
    EXPECT_LE(testing_support::AllocationCount() - before, 2 * chunks_added)
        << (settings.size() ? *settings.begin() : "defaults");
    EXPECT_GT(page.stream.length(), 10 * kRecordSize);  // the page really made records
  }
}

}  // namespace
}  // namespace render
