// Cards per second from `orvane print` to the device model, which prints in
// no time. WithSleeps: the despooler `orvane print` starts, with every sleep
// of the printer protocol in force (the answer delay at each status poll,
// the end-of-document poll) — what a user waits for. WithoutSleeps: the same
// print with the job left queued, then the despooler run in this process on
// a manual clock, so the protocol's sleeps cost nothing — what our code
// costs. Both use the built programs and a fresh state folder. CardsOnPrinters:
// one card to each of one and of four printers at once, with the sleeps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/e2e/bench_printer.h"
#include "e2e/queue_state.h"
#include "platform/base/clock.h"
#include "platform/spooler/despooler.h"

namespace {

using bench::kCardMs;
using bench::kPrinter;
using bench::Print;
using bench::TheWorld;
using bench::World;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_CardWithSleeps(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.ok) return state.SkipWithError(w.problem.c_str());
  ::unsetenv("ORVANE_SPOOL_WORKER");
  for (auto _ : state) {
    const int before = w.sim.CardCount();
    e2e::ChildProcess print = Print(w);
    if (!e2e::WaitUntil([&] { return w.sim.CardCount() == before + 1; }, kCardMs)) {
      return state.SkipWithError(("no card came out; see " + print.log_path()).c_str());
    }
    print.Wait(kCardMs);
  }
  state.counters["cards/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CardWithoutSleeps(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.ok) return state.SkipWithError(w.problem.c_str());
  ::setenv("ORVANE_SPOOL_WORKER", "none", 1);
  double spool_s = 0, despool_s = 0;
  for (auto _ : state) {
    const int before = w.sim.CardCount();
    auto start = std::chrono::steady_clock::now();
    e2e::ChildProcess print = Print(w);
    if (!e2e::WaitQueued(kPrinter, 1, kCardMs)) {
      return state.SkipWithError(("the job was not queued; see " + print.log_path()).c_str());
    }
    spool_s += Seconds(start);
    start = std::chrono::steady_clock::now();
    {
      platform::ManualClock clock;
      platform::ScopedClock scoped(clock);
      if (platform::spooler::RunSpoolWorker(kPrinter) != 0 || w.sim.CardCount() != before + 1) {
        return state.SkipWithError("the despooler did not print the card");
      }
    }
    despool_s += Seconds(start);
    print.Wait(kCardMs);
  }
  ::unsetenv("ORVANE_SPOOL_WORKER");
  // The card's own way; the print command's wait for its job to leave the
  // queue polls on its own beat and is left out.
  const double n = static_cast<double>(state.iterations());
  state.counters["cards/s"] = n / (spool_s + despool_s);
  state.counters["print+spool ms"] = 1000 * spool_s / n;
  state.counters["despool ms"] = 1000 * despool_s / n;
}

// Four printers, each on a device model of its own, one card to each at
// once, with the protocol's sleeps: each printer's despooler runs beside
// the others', so four cards take about the time of one.
struct Fleet {
  static constexpr int kPrinters = 4;
  Fleet() {
    for (int i = 0; i < kPrinters; ++i) {
      sims.push_back(std::make_unique<e2e::SimProcess>(home.path() + "/sim" + std::to_string(i)));
      install::InstallOptions options;
      options.printer_name = Name(i);
      options.port = sims.back()->port();
      ok = ok && sims.back()->ok() &&
           install::InstallPrinter(install::PathsFromBinDir(testing_support::BuildDir() + "/bin"),
                                   options, nullptr, &problem);
    }
    if (!ok && problem.empty()) problem = "a device model did not start";
  }
  static std::string Name(int i) { return "Bench" + std::to_string(i); }
  testing_support::TempHome home;
  std::vector<std::unique_ptr<e2e::SimProcess>> sims;
  bool ok = true;
  std::string problem;
  int runs = 0;
};

void BM_CardsOnPrinters(benchmark::State& state) {
  static Fleet fleet;
  if (!fleet.ok) return state.SkipWithError(fleet.problem.c_str());
  ::setenv("ORVANE_HOME", fleet.home.path().c_str(), 1);
  const int printers = static_cast<int>(state.range(0));
  ::unsetenv("ORVANE_SPOOL_WORKER");
  const std::string images = PRINT_TESTDATA;
  for (auto _ : state) {
    std::vector<int> before;
    std::vector<e2e::ChildProcess> prints;
    for (int i = 0; i < printers; ++i) {
      before.push_back(fleet.sims[i]->CardCount());
      prints.emplace_back(
          testing_support::BuildDir() + "/bin/orvane",
          std::vector<std::string>{"print", "--printer", Fleet::Name(i), "--track2", "1234567890",
                                   images + "/red_blue.png", images + "/red_blue.jpg"},
          fleet.home.path() + "/print" + std::to_string(++fleet.runs) + ".log");
    }
    for (int i = 0; i < printers; ++i) {
      if (!e2e::WaitUntil([&] { return fleet.sims[i]->CardCount() == before[i] + 1; }, kCardMs))
        return state.SkipWithError(("no card came out; see " + prints[i].log_path()).c_str());
    }
    for (auto& print : prints) print.Wait(kCardMs);
  }
  state.counters["cards/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * printers,
                                                 benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_CardsOnPrinters)
    ->ArgName("printers")
    ->Arg(1)
    ->Arg(Fleet::kPrinters)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardWithSleeps)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardWithoutSleeps)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
