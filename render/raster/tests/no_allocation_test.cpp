// Proves that rendering and merging a whole page allocates nothing per line:
// every operator new of this test binary is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "render/raster/line_renderer.h"
#include "render/raster/record_merger.h"
#include "render/raster/tests/page_buffers.h"
#include "render/raster/tests/sample_card.h"
#include "render/raster/tests/vector_sink.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace render {
namespace {

TEST(NoAllocation, PageConversionAllocatesNothing) {
  const auto card = testing::RealisticCard();
  struct Path { int ribbon; bool diffusion; };
  for (const Path path : {Path{1, false}, Path{1, true}, Path{5, false}}) {
    testing::PageBuffers buffers;
    testing::VectorSink sink;
    sink.bytes.reserve(testing::kCardLines * kRecordSize);
    LineRenderer renderer;
    ASSERT_TRUE(renderer.Start(buffers.Page(path.ribbon, path.diffusion, 115)));
    RecordMerger merger;
    merger.Start(buffers.first, buffers.second, renderer.resin());

    const long before = g_allocations.load();
    for (int y = 0; y < testing::kCardLines; ++y) {
      const std::span<const std::uint32_t> line(card.data() + y * testing::kCardPixels,
                                                testing::kCardPixels);
      renderer.Render(line, y, merger.Current());
      ASSERT_TRUE(merger.Push(sink));
    }
    ASSERT_TRUE(merger.Flush(sink));
    EXPECT_EQ(g_allocations.load() - before, 0) << "ribbon " << path.ribbon;
    EXPECT_GT(sink.records(), 10u);  // the page really produced records
  }
}

}  // namespace
}  // namespace render
