// Proves that rendering and merging a whole page allocates nothing per line:
// every operator new of this test binary is counted.
#include <gtest/gtest.h>

#include "render/raster/line_renderer.h"
#include "render/raster/record_merger.h"
#include "render/raster/tests/page_buffers.h"
#include "render/raster/tests/sample_card.h"
#include "render/raster/tests/vector_sink.h"
#include "testing/allocation_counter.h"

namespace render {
namespace {

TEST(NoAllocation, PageConversionAllocatesNothing) {
  const auto card = testing::RealisticCard();
  struct Path {
    int ribbon;
    bool diffusion;
  };
  for (const Path path : {Path{1, false}, Path{1, true}, Path{5, false}}) {
    testing::PageBuffers buffers;
    testing::VectorSink sink;
    sink.bytes.reserve(testing::kCardLines * kRecordSize);
    LineRenderer renderer;
    ASSERT_TRUE(renderer.Start(buffers.Page(path.ribbon, path.diffusion, 115)));
    RecordMerger merger;
    merger.Start(buffers.first, buffers.second, renderer.resin());

    const long before = testing_support::AllocationCount();
    for (int y = 0; y < testing::kCardLines; ++y) {
      const std::span<const std::uint32_t> line(card.data() + y * testing::kCardPixels,
                                                testing::kCardPixels);
      renderer.Render(line, y, merger.Current());
      ASSERT_TRUE(merger.Push(sink));
    }
    ASSERT_TRUE(merger.Flush(sink));
    EXPECT_EQ(testing_support::AllocationCount() - before, 0) << "ribbon " << path.ribbon;
    EXPECT_GT(sink.records(), 10u);  // the page really produced records
  }
}

}  // namespace
}  // namespace render
