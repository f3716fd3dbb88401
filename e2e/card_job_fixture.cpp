/*
 * Runs a card job end to end for the tests. SetUp saves the spool-worker variable and sets it to
 * "none", starts the device model, and installs the printer on the model's port. TearDown stops
 * the model and restores the variable. In between, StartPrint and StartWorker launch the orvane
 * program as children, each logging to its own numbered file in the temporary home. The Stored and
 * Forget helpers read and delete printer data, and the Expect helpers check the model's card
 * files.
 */
#include "e2e/card_job_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "install/installer.h"
#include "platform/base/errors.h"
#include "platform/base/log.h"
#include "platform/base/types.h"
#include "platform/spooler/spooler.h"

namespace e2e {

void CardJobTest::SetUp() {
  // The earlier value is kept so that TearDown can put it back, or unset the variable when there
  // was none.
  if (const char* w = std::getenv("ORVANE_SPOOL_WORKER")) {
    had_worker_ = true;
    old_worker_ = w;
  }
  ::setenv("ORVANE_SPOOL_WORKER", "none", 1);
  // The model must be running before Install, which needs its port.
  sim_ = std::make_unique<SimProcess>(Path("sim"), PrintMs());
  ASSERT_TRUE(sim_->ok()) << "the device model did not start";
  std::string error;
  ASSERT_TRUE(Install(kPrinter, sim_->port(), &error)) << error;
}

bool CardJobTest::Install(const std::string& printer, const std::string& port, std::string* error) {
  install::InstallOptions options;
  options.printer_name = printer;
  options.port = port;
  // Only the fixture's own printer becomes the default; a second printer installed by a test does
  // not.
  options.make_default = printer == kPrinter;
  return install::InstallPrinter(install::PathsFromBinDir(testing_support::BuildDir() + "/bin"),
                                 options, nullptr, error);
}

void CardJobTest::TearDown() {
  sim_.reset();
  if (had_worker_) {
    ::setenv("ORVANE_SPOOL_WORKER", old_worker_.c_str(), 1);
  } else {
    ::unsetenv("ORVANE_SPOOL_WORKER");
  }
}

ChildProcess CardJobTest::StartPrint(int copies, const std::string& printer) {
  const std::string images = PRINT_TESTDATA;
  // runs_ is shared with StartWorker, so every child gets a distinct log. For example, a first
  // print writes print1.log and a worker started next writes worker2.log.
  return ChildProcess(Orvane(),
                      {"print", "--printer", printer, "--track2", "1234567890", "--copies",
                       std::to_string(copies), images + "/red_blue.png", images + "/red_blue.jpg"},
                      Path("print" + std::to_string(++runs_) + ".log"));
}

std::string CardJobTest::PrinterLog() {
  std::ifstream in(platform::log::FilePath(kPrinter));
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string CardJobTest::Orvane() { return testing_support::BuildDir() + "/bin/orvane"; }

void CardJobTest::SpoolWorkerFromNowOn(const std::string& program) {
  ::setenv("ORVANE_SPOOL_WORKER", program.c_str(), 1);
}

ChildProcess CardJobTest::StartWorker(const std::string& printer) {
  return ChildProcess(Orvane(), {"spool-worker", printer},
                      Path("worker" + std::to_string(++runs_) + ".log"));
}

void CardJobTest::KillWorker(ChildProcess& worker) {
  worker.Kill();
  // A failed wait is only an expectation failure, so the test goes on after 30 s.
  EXPECT_TRUE(WaitUntil([] { return DespoolerProcess(kPrinter) == 0; }, 30000))
      << "the killed worker's despooler kept the queue";
}

bool CardJobTest::WaitQueued(int jobs) { return e2e::WaitQueued(kPrinter, jobs, 30000); }

std::string CardJobTest::Stored(const std::string& value) {
  HANDLE printer = nullptr;
  if (!OpenPrinterA(kPrinter, &printer, nullptr)) return "";
  BYTE data[256] = {};
  DWORD type = 0, needed = 0;
  // A value larger than the 256-byte buffer makes the call fail, so it reads as empty.
  const DWORD err = GetPrinterDataA(printer, value.c_str(), &type, data, sizeof data, &needed);
  ClosePrinter(printer);
  if (err != ERROR_SUCCESS) return "";
  // needed is the value's stored size, and min keeps the copy inside the buffer.
  std::string text(reinterpret_cast<const char*>(data), std::min<DWORD>(needed, sizeof data));
  // A stored string "1" with its NUL has needed 2, which leaves "1" once the trailing NUL is
  // dropped.
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

void CardJobTest::ExpectTheWholeCard() { ExpectWholeCards(1); }

void CardJobTest::ExpectWholeCards(int cards) {
  // Stops before Card(number) reads files that do not exist.
  ASSERT_EQ(sim_->CardFiles(), cards) << "printed twice or lost";
  for (int number = 1; number <= cards; ++number) {
    const nlohmann::json card = sim_->Card(number);
    EXPECT_TRUE(sim_->CardHasBack(number)) << card.dump();
    bool track2 = false;
    for (const auto& t : card.value("magnetic", nlohmann::json::array())) {
      // Any entry that is track 2, carries the expected text and is marked valid sets track2; a
      // missing magnetic array counts as no track.
      track2 |= t.value("track", 0) == 2 && t.value("text", "") == "1234567890" &&
                t.value("valid", false);
    }
    EXPECT_TRUE(track2) << "track 2 missing or damaged: " << card.dump();
  }
}

void CardJobTest::Forget(const std::string& value) {
  HANDLE printer = nullptr;
  // Does nothing when the printer cannot be opened; a missing value is not reported.
  if (!OpenPrinterA(kPrinter, &printer, nullptr)) return;
  DeletePrinterDataA(printer, value.c_str());
  ClosePrinter(printer);
}

}  // namespace e2e
