// Sides per second for one full CR-80 side (634 x 1011 pixels) through
// rendering and record merging on one core, for the threshold matrix, error
// diffusion and dye-sub paths; each beside a plain memcpy of the surface.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "render/raster/tests/page_buffers.h"
#include "render/raster/tests/sample_card.h"
#include "render/raster/tests/side_render.h"

namespace {

using render::testing::kCardLines;
using render::testing::kCardPixels;

enum Card { kRealistic, kAllWhite, kAllBlack };
enum Path { kMatrix, kDiffusion, kDyeSub };

const std::vector<std::uint32_t>& Surface(int card) {
  static const std::vector<std::uint32_t> cards[] = {render::testing::RealisticCard(),
                                                     render::testing::UniformCard(0xFFFFFF),
                                                     render::testing::UniformCard(0x000000)};
  return cards[card];
}

// Fastest of a few plain copies of a surface, in microseconds: the memory
// bound a side cannot beat.
double MemcpyMicros(const std::vector<std::uint32_t>& surface) {
  std::vector<std::uint32_t> copy(surface.size());
  double best = 1e9;
  for (int k = 0; k < 20; ++k) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), surface.data(), surface.size() * sizeof surface[0]);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    best = std::min(
        best, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                  .count());
  }
  return best;
}

void BM_Side(benchmark::State& state, Path path) {
  const std::vector<std::uint32_t>& surface = Surface(static_cast<int>(state.range(0)));
  render::testing::PageBuffers buffers;
  const render::RasterPage page = buffers.Page(path == kDyeSub ? 5 : 1, path == kDiffusion, 115);
  render::testing::SideRender side(buffers, page, kCardLines);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = side.Run(surface.data(), kCardPixels, kCardLines);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["sides/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["stream KiB"] = static_cast<double>(bytes) / 1024.0;
  state.counters["memcpy us"] = MemcpyMicros(surface);
}

void BM_Memcpy(benchmark::State& state) {
  const std::vector<std::uint32_t>& surface = Surface(kRealistic);
  std::vector<std::uint32_t> copy(surface.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), surface.data(), surface.size() * sizeof surface[0]);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.counters["sides/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Cards(benchmark::internal::Benchmark* b) {
  b->ArgName("card")->DenseRange(kRealistic, kAllBlack)->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
// Named by path, so --benchmark_filter=Diffusion picks one.
BENCHMARK_CAPTURE(BM_Side, Matrix, kMatrix)->Apply(Cards);
BENCHMARK_CAPTURE(BM_Side, Diffusion, kDiffusion)->Apply(Cards);
BENCHMARK_CAPTURE(BM_Side, DyeSub, kDyeSub)->Apply(Cards);
BENCHMARK_MAIN();
