#include "e2e/card_job_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "install/installer.h"
#include "platform/base/errors.h"
#include "platform/base/types.h"
#include "platform/spooler/spooler.h"

namespace e2e {

void CardJobTest::SetUp() {
  if (const char* w = std::getenv("ORVANE_SPOOL_WORKER")) {
    had_worker_ = true;
    old_worker_ = w;
  }
  ::setenv("ORVANE_SPOOL_WORKER", "none", 1);
  sim_ = std::make_unique<SimProcess>(Path("sim"));
  ASSERT_TRUE(sim_->ok()) << "the device model did not start";
  install::InstallOptions options;
  options.printer_name = kPrinter;
  options.port = sim_->port();
  options.make_default = true;
  std::string error;
  ASSERT_TRUE(install::InstallPrinter(
      install::PathsFromBinDir(testing_support::BuildDir() + "/bin"), options, nullptr, &error))
      << error;
}

void CardJobTest::TearDown() {
  sim_.reset();
  if (had_worker_) {
    ::setenv("ORVANE_SPOOL_WORKER", old_worker_.c_str(), 1);
  } else {
    ::unsetenv("ORVANE_SPOOL_WORKER");
  }
}

ChildProcess CardJobTest::StartPrint() {
  const std::string images = PRINT_TESTDATA;
  return ChildProcess(testing_support::BuildDir() + "/bin/orvane",
                      {"print", "--printer", kPrinter, "--track2", "1234567890",
                       images + "/red_blue.png", images + "/red_blue.jpg"},
                      Path("print" + std::to_string(++runs_) + ".log"));
}

ChildProcess CardJobTest::StartWorker() {
  return ChildProcess(testing_support::BuildDir() + "/bin/orvane", {"spool-worker", kPrinter},
                      Path("worker" + std::to_string(++runs_) + ".log"));
}

bool CardJobTest::WaitQueued(int jobs) {
  return WaitUntil(
      [&] {
        const QueueState q = Queue();
        return q.jobs == jobs && !q.spooling;
      },
      30000);
}

QueueState CardJobTest::Queue() {
  QueueState state;
  HANDLE printer = nullptr;
  if (!OpenPrinterA(kPrinter, &printer, nullptr)) return {-1, false};
  DWORD needed = 0, returned = 0;
  EnumJobsW(printer, 0, 64, 1, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  if (needed > 0 &&
      EnumJobsW(printer, 0, 64, 1, buffer.data(), needed, &needed, &returned)) {
    const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    state.jobs = static_cast<int>(returned);
    for (DWORD i = 0; i < returned; ++i) state.spooling |= (jobs[i].Status & JOB_STATUS_SPOOLING) != 0;
  }
  ClosePrinter(printer);
  return state;
}

std::string CardJobTest::Stored(const std::string& value) {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(kPrinter, &printer, nullptr)) return "";
  BYTE data[256] = {};
  DWORD type = 0, needed = 0;
  const DWORD err = GetPrinterDataA(printer, value.c_str(), &type, data, sizeof data, &needed);
  ClosePrinter(printer);
  if (err != ERROR_SUCCESS) return "";
  std::string text(reinterpret_cast<const char*>(data), std::min<DWORD>(needed, sizeof data));
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

void CardJobTest::Forget(const std::string& value) {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(kPrinter, &printer, nullptr)) return;
  DeletePrinterDataA(printer, value.c_str());
  ClosePrinter(printer);
}

}  // namespace e2e
