// The page of a card alone, in this process: each picture (the badge PNG
// at the card's size, the badge at two thirds of it, the badge as a PDF
// page) opened and drawn into a card-sized 32-bit surface as `orvane print`
// draws it, the surface whitened first as the driver starts a page, beside
// the whitening alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/support/badge_files.h"
#include "common/cardjob/card_drawing.h"
#include "platform/gdi/ddi.h"
#include "platform/gdi/image_source.h"

namespace {

// A CR-80 side's surface, bottom-up as the driver makes it.
class CardSurface {
 public:
  CardSurface()
      : handle_(EngCreateBitmap({634, 1011}, 4 * 634, BMF_32BPP, BMF_NOZEROINIT, nullptr)),
        obj_(handle_ ? EngLockSurface(handle_) : nullptr) {}
  ~CardSurface() {
    if (obj_) EngUnlockSurface(obj_);
    if (handle_) EngDeleteSurface(handle_);
  }
  SURFOBJ* obj() const { return obj_; }
  void Whiten() const { std::memset(obj_->pvBits, 0xFF, obj_->cjBits); }

 private:
  HBITMAP handle_;
  SURFOBJ* obj_;
};

void BM_PageWhiten(benchmark::State& state) {
  CardSurface surface;
  for (auto _ : state) {
    surface.Whiten();
    benchmark::ClobberMemory();
  }
}

void BM_PageDraw(benchmark::State& state, const std::string& (*input)()) {
  CardSurface surface;
  for (auto _ : state) {
    surface.Whiten();
    std::string error;
    auto image = platform::gdi::ImageSource::Open(input(), 0, &error);
    const auto page = surface.obj()->sizlBitmap;
    const cardjob::PageArea area =
        image ? cardjob::Fit(page.cx, page.cy, *image) : cardjob::PageArea{};
    if (!image ||
        !image->DrawOn(*surface.obj(), {area.left, area.top, area.right, area.bottom}, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_PageWhiten)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PageDraw, png, bench::BadgePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PageDraw, png_scaled, bench::SmallBadgePng)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PageDraw, pdf, bench::BadgePdf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
