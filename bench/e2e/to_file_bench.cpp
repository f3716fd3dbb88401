// A card to a file, the way a user runs it, beside its peers on the same
// card: `orvane print --to-file` of the example badge PNG and of the same
// badge as a PDF page (a new process each, with no printer installed, so
// the temporary printer is made too), `pdftoppm -r 300` of that PDF (poppler
// rendering the page at the printer's resolution, nothing more), and a plain
// libpng read of the PNG in this process. Each child's peak memory is
// reported beside its time. `orvane version` is the command's own start,
// beside /bin/true, the cost of starting any process here. The page alone,
// in this process: each picture opened and drawn into a card-sized 32-bit
// surface as `orvane print` draws it (the surface whitened first, as the
// driver starts a page), beside the whitening alone.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/cardjob/card_drawing.h"
#include "platform/gdi/ddi.h"
#include "platform/gdi/image_source.h"
#include "testing/temp_home.h"

extern char** environ;

namespace {

const std::string kBuild = ORVANE_BUILD;
const std::string kBadge = kBuild + "/share/orvane/examples/badge-front.png";

struct Run {
  bool ok = false;
  double cpu_ms = 0;
  double peak_mb = 0;
};

// Runs a program to its end with the environment plus extra entries.
Run Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env) {
  std::vector<char*> args, env;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (char** e = environ; *e; ++e) env.push_back(*e);
  for (const auto& e : extra_env) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  Run run;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  run.peak_mb = usage.ru_maxrss / 1024.0;
  return run;
}

// The badge as a one-page PDF of the card's size (the picture at 300 dpi).
const std::string& BadgePdf() {
  static testing_support::TempHome dir;
  static const std::string path = [] {
    const std::string out = dir.path() + "/badge-front.pdf";
    cairo_surface_t* png = cairo_image_surface_create_from_png(kBadge.c_str());
    const double w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    cairo_surface_t* pdf = cairo_pdf_surface_create(out.c_str(), w * 72 / 300, h * 72 / 300);
    cairo_t* cr = cairo_create(pdf);
    cairo_scale(cr, 72.0 / 300, 72.0 / 300);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(pdf);
    cairo_surface_destroy(png);
    return out;
  }();
  return path;
}

void Report(benchmark::State& state, const std::vector<Run>& runs) {
  double cpu = 0, peak = 0;
  for (const Run& r : runs) cpu += r.cpu_ms, peak = std::max(peak, r.peak_mb);
  state.counters["cpu ms"] = runs.empty() ? 0 : cpu / static_cast<double>(runs.size());
  state.counters["peak MB"] = peak;
}

// One child per iteration, each with an empty state folder.
void SpawnEach(benchmark::State& state, const std::vector<std::string>& argv) {
  std::vector<Run> runs;
  for (auto _ : state) {
    testing_support::TempHome home;  // no printer installed: --to-file makes one
    const Run r = Spawn(argv, {"ORVANE_HOME=" + home.path()});
    if (!r.ok) {
      state.SkipWithError(("failed: " + argv[0]).c_str());
      return;
    }
    runs.push_back(r);
  }
  Report(state, runs);
}

void BM_OrvaneToFile(benchmark::State& state, const std::string& (*input)()) {
  testing_support::TempHome out;
  SpawnEach(state,
            {kBuild + "/bin/orvane", "print", "--to-file", out.path() + "/card.bin", input()});
}

const std::string& BadgePng() { return kBadge; }

void BM_Pdftoppm(benchmark::State& state) {
  testing_support::TempHome out;
  for (const char* program : {"/usr/bin/pdftoppm", "/usr/local/bin/pdftoppm"}) {
    if (access(program, X_OK) == 0) {
      SpawnEach(state, {program, "-r", "300", BadgePdf(), out.path() + "/page"});
      return;
    }
  }
  state.SkipWithError("pdftoppm is not installed (poppler-utils)");
}

void BM_LibpngRead(benchmark::State& state) {
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, kBadge.c_str())) {
      state.SkipWithError("libpng cannot read the badge");
      return;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}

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

// The badge at two thirds of its size: drawn, it is scaled up to the card.
const std::string& SmallBadgePng() {
  static testing_support::TempHome dir;
  static const std::string path = [] {
    const std::string out = dir.path() + "/badge-small.png";
    cairo_surface_t* png = cairo_image_surface_create_from_png(kBadge.c_str());
    const int w = cairo_image_surface_get_width(png) * 2 / 3;
    const int h = cairo_image_surface_get_height(png) * 2 / 3;
    cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(small);
    cairo_scale(cr, 2.0 / 3, 2.0 / 3);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(small, out.c_str());
    cairo_surface_destroy(small);
    cairo_surface_destroy(png);
    return out;
  }();
  return path;
}

void BM_StartOrvane(benchmark::State& state) {
  SpawnEach(state, {kBuild + "/bin/orvane", "version"});
}
void BM_StartTrue(benchmark::State& state) { SpawnEach(state, {"/bin/true"}); }

BENCHMARK(BM_StartOrvane)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartTrue)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OrvaneToFile, png, BadgePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OrvaneToFile, pdf, BadgePdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pdftoppm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibpngRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PageWhiten)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PageDraw, png, BadgePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_PageDraw, png_scaled, SmallBadgePng)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PageDraw, pdf, BadgePdf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
