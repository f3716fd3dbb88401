// One CR-80 side of the realistic card and of the fully inked gradient card,
// in one run: our threshold matrix, error diffusion and dye-sub paths from
// 32-bit surface to merged line records; the ordered-plus-error dither CUPS
// raster drivers use (cupsDitherLine of libcupsfilters, 16 output levels like
// our head dots) fed the same surface turned grey by the same luminance rule;
// a plain read of the surface and a memcpy of it, the bounds nothing beats.
// scripts/bench-report.sh puts the ratios beside the sides per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "render/raster/line_renderer.h"
#include "render/raster/tables.h"
#include "render/raster/tests/page_buffers.h"
#include "render/raster/tests/sample_card.h"
#include "render/raster/tests/side_render.h"

// The CUPS header defines min and max as macros; keep them out of ours.
#include <cupsfilters/driver.h>
#undef min
#undef max

namespace {

using render::testing::kCardLines;
using render::testing::kCardPixels;

enum CardKind { kRealistic = 0, kGradient = 1 };

const std::vector<std::uint32_t>& Card(CardKind kind) {
  static const std::vector<std::uint32_t> cards[] = {render::testing::RealisticCard(),
                                                     render::testing::GradientCard()};
  return cards[kind];
}

void CountSides(benchmark::State& state) {
  state.counters["sides/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

enum OurPath { kMatrix = 0, kDiffusion = 1, kDyeSub = 2 };

// One side as the driver renders a panel (see SideRender).
struct OurSide {
  explicit OurSide(OurPath path)
      : page(buffers.Page(path == kDyeSub ? 5 : 1, path == kDiffusion, 115)),
        side(buffers, page, kCardLines) {}

  std::size_t Render(const std::vector<std::uint32_t>& card) {
    return side.Run(card.data(), kCardPixels, kCardLines);
  }

  render::testing::PageBuffers buffers;
  render::RasterPage page;
  render::testing::SideRender side;
};

void BM_Ours(benchmark::State& state, OurPath path) {
  const std::vector<std::uint32_t>& card = Card(static_cast<CardKind>(state.range(0)));
  auto side = std::make_unique<OurSide>(path);
  for (auto _ : state) benchmark::DoNotOptimize(side->Render(card));
  CountSides(state);
}

void BM_CupsDitherLine(benchmark::State& state) {
  const std::vector<std::uint32_t>& card = Card(static_cast<CardKind>(state.range(0)));
  std::vector<float> levels(16);
  for (int i = 0; i < 16; ++i) levels[i] = static_cast<float>(i) / 15.0f;
  std::unique_ptr<cups_lut_t, void (*)(cups_lut_t*)> lut(cupsLutNew(16, levels.data()),
                                                         cupsLutDelete);
  std::unique_ptr<cups_dither_t, void (*)(cups_dither_t*)> dither(cupsDitherNew(kCardPixels),
                                                                  cupsDitherDelete);
  if (!lut || !dither) {
    state.SkipWithError("libcupsfilters refused the table or the dither");
    return;
  }
  std::vector<short> grey(kCardPixels);
  std::vector<unsigned char> dots(kCardPixels);
  for (auto _ : state) {
    for (int y = 0; y < kCardLines; ++y) {
      const std::uint32_t* row = card.data() + static_cast<std::size_t>(y) * kCardPixels;
      // Ink 0..255 by our luminance rule, widened to the table's 0..4095.
      for (int x = 0; x < kCardPixels; ++x) {
        grey[x] = static_cast<short>(render::Ink(row[x]) * CUPS_MAX_LUT / 255);
      }
      cupsDitherLine(dither.get(), lut.get(), grey.data(), 1, dots.data());
      benchmark::DoNotOptimize(dots.data());
    }
  }
  CountSides(state);
}

// Every word of the surface loaded once, as any path must at the least.
void BM_Read(benchmark::State& state) {
  const std::vector<std::uint32_t>& card = Card(kRealistic);
  for (auto _ : state) {
    std::uint32_t any = 0;
    for (std::uint32_t pixel : card) any |= pixel;
    benchmark::DoNotOptimize(any);
  }
  CountSides(state);
}

void BM_Memcpy(benchmark::State& state) {
  const std::vector<std::uint32_t>& card = Card(kRealistic);
  std::vector<std::uint32_t> copy(card.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), card.data(), card.size() * sizeof card[0]);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  CountSides(state);
}

}  // namespace

// The argument is the card: 0 realistic, 1 gradient.
void Cards(benchmark::internal::Benchmark* b) {
  b->ArgName("card")->Arg(kRealistic)->Arg(kGradient)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_Ours, matrix, kMatrix)->Apply(Cards);
BENCHMARK_CAPTURE(BM_Ours, diffusion, kDiffusion)->Apply(Cards);
BENCHMARK_CAPTURE(BM_Ours, dyesub, kDyeSub)->Apply(Cards);
BENCHMARK(BM_CupsDitherLine)->Apply(Cards);
BENCHMARK(BM_Read)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
