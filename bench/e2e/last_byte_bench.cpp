// From `orvane print` to the card's last byte at the device model, beside
// the waits the printer's protocol took on the way. The model answers at
// once and prints in no time; the despooler writes down its sleeps
// (ORVANE_SLEEP_RECORD), each marked as the printer's (the language
// monitor's waits inside a port call) or ours. What is left over when the
// printer's waits are taken away is what the package itself costs between
// the command and the printer: the target is at most 50 ms.
//
// Each run is a user's: no despooler is running when the command starts.
// The counters are medians over the runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/e2e/bench_printer.h"
#include "e2e/queue_state.h"
#include "platform/base/sleep_record.h"

namespace {

std::int64_t MonotonicUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The part of the recorded sleeps that fell between from_us and to_us, in
// microseconds: the printer's and ours.
struct Waits {
  std::int64_t printer_us = 0, ours_us = 0;
};
Waits WaitsBetween(const std::string& record, std::int64_t from_us, std::int64_t to_us) {
  Waits waits;
  std::ifstream in(record);
  platform::RecordedSleep sleep;
  for (std::string line; std::getline(in, line);) {
    if (!platform::ParseRecordedSleep(line, &sleep)) continue;
    const std::int64_t end = sleep.start_us + std::int64_t{sleep.ms} * 1000;
    const std::int64_t inside = std::min(end, to_us) - std::max(sleep.start_us, from_us);
    if (inside > 0) (sleep.printer ? waits.printer_us : waits.ours_us) += inside;
  }
  return waits;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_CommandToLastByte(benchmark::State& state) {
  bench::World& w = bench::TheWorld();
  if (!w.ok) return state.SkipWithError(w.problem.c_str());
  ::unsetenv("ORVANE_SPOOL_WORKER");
  const std::string record = w.home.path() + "/sleeps.txt";
  ::setenv("ORVANE_SLEEP_RECORD", record.c_str(), 1);
  std::vector<double> total_ms, printer_ms, ours_ms, beyond_ms;
  for (auto _ : state) {
    if (!e2e::WaitUntil([] { return e2e::DespoolerProcess(bench::kPrinter) == 0; },
                        bench::kCardMs)) {
      return state.SkipWithError("the last run's despooler did not end");
    }
    std::remove(record.c_str());
    const int before = w.sim.CardCount();
    const std::int64_t start = MonotonicUs();
    e2e::ChildProcess print = bench::Print(w);
    if (!e2e::WaitUntil([&] { return w.sim.CardCount() == before + 1; }, bench::kCardMs)) {
      return state.SkipWithError(("no card came out; see " + print.log_path()).c_str());
    }
    const std::int64_t last_byte = w.sim.State().value("last_card_received_us", std::int64_t{0});
    if (last_byte < start) return state.SkipWithError("the model did not time the last byte");
    print.Wait(bench::kCardMs);
    const Waits waits = WaitsBetween(record, start, last_byte);
    const double total = static_cast<double>(last_byte - start) / 1000;
    state.SetIterationTime(total / 1000);
    total_ms.push_back(total);
    printer_ms.push_back(static_cast<double>(waits.printer_us) / 1000);
    ours_ms.push_back(static_cast<double>(waits.ours_us) / 1000);
    beyond_ms.push_back(total - printer_ms.back());
  }
  ::unsetenv("ORVANE_SLEEP_RECORD");
  state.counters["to last byte ms"] = Median(total_ms);
  state.counters["printer waits ms"] = Median(printer_ms);
  state.counters["our sleeps ms"] = Median(ours_ms);
  state.counters["beyond waits ms"] = Median(beyond_ms);
  state.counters["beyond waits fastest ms"] = *std::min_element(beyond_ms.begin(), beyond_ms.end());
}

}  // namespace

BENCHMARK(BM_CommandToLastByte)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
