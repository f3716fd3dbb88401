// A card to a file, the way a user runs it, beside its peers on the same
// card: `orvane print --to-file` of the example badge PNG and of the same
// badge as a PDF page (a new process each, with no printer installed, so
// the temporary printer is made too), `pdftoppm -r 300` of that PDF (poppler
// rendering the page at the printer's resolution, nothing more), and a plain
// libpng read of the PNG in this process. Each child's peak memory is
// reported beside its time; a child's peak counts the memory of the
// process that started it (the kernel carries it over the exec), so this
// program keeps small: the page drawn in this process is bench_page_draw's.
// `orvane version` is the command's own start, beside /bin/true, the cost
// of starting any process here.
#include <benchmark/benchmark.h>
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

#include "bench/support/badge_files.h"
#include "testing/temp_home.h"

extern char** environ;

namespace {

const std::string kBuild = ORVANE_BUILD;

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

void BM_Pdftoppm(benchmark::State& state) {
  testing_support::TempHome out;
  for (const char* program : {"/usr/bin/pdftoppm", "/usr/local/bin/pdftoppm"}) {
    if (access(program, X_OK) == 0) {
      SpawnEach(state, {program, "-r", "300", bench::BadgePdf(), out.path() + "/page"});
      return;
    }
  }
  state.SkipWithError("pdftoppm is not installed (poppler-utils)");
}

void BM_LibpngRead(benchmark::State& state) {
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, bench::BadgePng().c_str())) {
      state.SkipWithError("libpng cannot read the badge");
      return;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_StartOrvane(benchmark::State& state) {
  SpawnEach(state, {kBuild + "/bin/orvane", "version"});
}
void BM_StartTrue(benchmark::State& state) { SpawnEach(state, {"/bin/true"}); }

BENCHMARK(BM_StartOrvane)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartTrue)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_OrvaneToFile, png, bench::BadgePng)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_OrvaneToFile, pdf, bench::BadgePdf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Pdftoppm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibpngRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
