// Jobs per second through the printer application (IPP Print-Job of the
// example badge as a one-page PDF, ipptool waiting until the job has ended)
// beside `orvane print --to-file` of the same PDF, both to one printer whose
// port is a file: what the IPP path costs on top of the direct one. Both
// run one job at a time and each job is one process start: ipptool for the
// IPP path, orvane for the direct one. ipptool asks for the job's state
// every 5 ms, so the figure holds at most that much of waiting.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/badge_files.h"
#include "e2e/child_process.h"
#include "install/installer.h"
#include "printerapp/tests/app_fixture.h"
#include "testing/temp_home.h"

namespace {

const std::string kBuild = ORVANE_BUILD;

// One state folder with the printer "Orvane" on a file port, the badge
// PDF, and the application serving the printer; made once for both
// benchmarks.
struct Setup {
  testing_support::TempHome home;
  e2e::ChildProcess app;
  const std::string& pdf = bench::BadgePdf();
  int port = 0;
  bool ok = false;

  Setup() {
    if (pdf.empty()) return;
    install::InstallOptions options;
    options.printer_name = "Orvane";
    options.port = "file:" + home.path() + "/port.out";
    options.make_default = true;
    std::string error;
    if (!install::InstallPrinter(install::PathsFromBinDir(kBuild + "/bin"), options, nullptr,
                                 &error))
      return;
    port = printerapp::FreeLoopbackPort();
    app = e2e::ChildProcess(kBuild + "/bin/orvane-printer-app",
                            {"server", "-o", "server-port=" + std::to_string(port)},
                            home.path() + "/app.out");
    // A sub-command as the probe would start a server of its own when it
    // came too early.
    ok = e2e::WaitUntil([this] { return printerapp::Answers(port); }, 20000);
  }
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

void Finish(benchmark::State& state) {
  state.counters["jobs/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_IppPrintJob(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) return state.SkipWithError("the printer application did not start");
  const std::string uri = "ipp://localhost:" + std::to_string(s.port) + "/ipp/print/Orvane";
  for (auto _ : state) {
    e2e::ChildProcess job(
        IPPTOOL,
        {"-t", "-d", "delay=0.005", "-d", "filetype=application/pdf", "-d", "sides=one-sided", "-d",
         "track=1", "-d", "ribbon=K", "-d", "state=9", "-d", "message=The card is printed.", "-f",
         s.pdf, uri, std::string(PRINTERAPP_TESTDATA) + "/print-card.test"},
        s.home.path() + "/ipptool.out");
    if (job.Wait(120000) != 0) return state.SkipWithError("the IPP job failed");
  }
  Finish(state);
}

void BM_OrvanePrintToFile(benchmark::State& state) {
  Setup& s = Shared();
  if (!s.ok) return state.SkipWithError("the printer could not be installed");
  for (auto _ : state) {
    e2e::ChildProcess job(kBuild + "/bin/orvane",
                          {"print", "--ribbon", "K", "--track2", "1", "--to-file",
                           s.home.path() + "/card.bin", s.pdf},
                          s.home.path() + "/print.out");
    if (job.Wait(120000) != 0) return state.SkipWithError("orvane print failed");
  }
  Finish(state);
}

BENCHMARK(BM_OrvanePrintToFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IppPrintJob)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
