// `orvane status` against the device model: it asks the printer, shows each
// named printer error with its title, says when the printer cannot be
// reached, and never keeps a queued job off the port.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/sim_error_names.h"
#include "e2e/card_job_fixture.h"
#include "install/installer.h"
#include "platform/base/errors.h"
#include "platform/base/types.h"
#include "platform/spooler/spooler.h"

namespace e2e {
namespace {

struct StatusRun {
  int exit = -1;
  std::string words;    // everything the command wrote
  nlohmann::json json;  // its JSON object with --json, else null
};

class StatusCommand : public CardJobTest {
 protected:
  StatusRun Run(bool json, const std::string& log_name = "status",
                const std::string& printer = kPrinter) {
    const std::string log = Path(log_name + (json ? "-json.log" : ".log"));
    std::filesystem::remove(log);
    std::vector<std::string> args = {"status", "--printer", printer};
    if (json) args.push_back("--json");
    ChildProcess status(testing_support::BuildDir() + "/bin/orvane", args, log);
    StatusRun run;
    run.exit = status.Wait(60000);
    run.words = status.Log();
    std::istringstream lines(run.words);
    for (std::string line; std::getline(lines, line);)
      if (json && line.starts_with("{")) run.json = nlohmann::json::parse(line, nullptr, false);
    return run;
  }

  void Store(const std::string& value, const std::string& text) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSA admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterA(kPrinter, &printer, &admin));
    EXPECT_EQ(SetPrinterDataA(printer, value.c_str(), REG_BINARY,
                              reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
    ClosePrinter(printer);
  }
};

// Each name `orvane sim set error=NAME` takes makes the idle printer report
// the error of that title, and status shows it without any job running.
TEST_F(StatusCommand, AnIdlePrinterInErrorShowsTheErrorByItsName) {
  for (const cli::NamedPrinterError& e : cli::NamedPrinterErrors()) {
    SCOPED_TRACE(std::string(e.name));
    ASSERT_TRUE(sim_->Set("clear cover=0"));
    ASSERT_TRUE(sim_->Set(std::string(e.model_setting)));
    StatusRun run = Run(true);
    EXPECT_EQ(run.exit, 0) << run.words;
    EXPECT_EQ(run.json["answered"], true) << run.words;
    EXPECT_EQ(run.json["in_error"], true) << run.words;
    EXPECT_EQ(run.json["PrinterErrorTitle"], std::string(e.shows)) << run.words;
    EXPECT_TRUE(run.json["PrinterError"].is_number()) << run.words;
    EXPECT_TRUE(run.json["DeviceError"].is_number()) << run.words;
  }
  ASSERT_TRUE(sim_->Set("clear cover=0"));
  StatusRun words = Run(false);
  EXPECT_EQ(words.exit, 0);
  EXPECT_NE(words.words.find("  Printer: answered\n  Printer error: none\n"), std::string::npos)
      << words.words;
}

// With the model stopped, status says so and why, shows what is stored with
// its time, leaves out a device error older than the "no error" stored
// after it, and ends non-zero pointing to the log.
TEST_F(StatusCommand, AnUnreachablePrinterIsSaidToBeSoWithTheTimeOfTheStoredValues) {
  Store("DeviceError", "24");
  Store("PrinterError", "1");
  Store("CardCount", "7");
  sim_.reset();
  StatusRun words = Run(false);
  EXPECT_EQ(words.exit, 1);
  for (const char* line :
       {"  Printer: did not answer: its port does not connect", "  Printer error: none (stored ",
        "  Cards printed: 7 (stored ", "  Serial number: unknown\n",
        "orvane log --printer \"Orvane\"",
        "orvane status: \"Orvane\": the printer did not answer: its port does not connect"}) {
    EXPECT_NE(words.words.find(line), std::string::npos) << line << " in\n" << words.words;
  }
  EXPECT_EQ(words.words.find("Device error"), std::string::npos) << words.words;

  StatusRun json = Run(true);
  EXPECT_EQ(json.exit, 1);
  EXPECT_EQ(json.json["answered"], false) << json.words;
  EXPECT_TRUE(json.json["reason"].is_string());
  EXPECT_EQ(json.json["in_error"], false);
  EXPECT_EQ(json.json["PrinterError"], 1);
  EXPECT_EQ(json.json["CardCount"], 7);
  EXPECT_TRUE(json.json["DeviceError"].is_null());
  EXPECT_TRUE(json.json["stored_at"]["PrinterError"].is_string()) << json.words;
  EXPECT_TRUE(json.json["stored_at"]["CardCount"].is_string()) << json.words;
}

// A file takes the data stream and answers nothing: status says so at once
// instead of waiting out the printer's answer times.
TEST_F(StatusCommand, APortThatOnlyTakesDataIsSaidToBeSo) {
  install::InstallOptions options;
  options.printer_name = "To File";
  options.port = "file:" + Path("card.prn");
  std::string error;
  ASSERT_TRUE(install::InstallPrinter(
      install::PathsFromBinDir(testing_support::BuildDir() + "/bin"), options, nullptr, &error))
      << error;
  StatusRun run = Run(true, "file", "To File");
  EXPECT_EQ(run.exit, 1);
  EXPECT_EQ(run.json["answered"], false) << run.words;
  EXPECT_NE(run.json.value("reason", "").find("its port only takes data"), std::string::npos)
      << run.words;
}

// Two loops of status reads, begun before the cards are queued, while
// several cards print: every card prints once, no read fails (the two
// readers wait for each other), the reads made while a job had the port
// answered from the store and said so, and once the queue is empty the
// printer is asked again.
TEST_F(StatusCommand, LoopsOfStatusReadsNeverKeepQueuedCardsFromPrinting) {
  constexpr int kCards = 4;
  std::atomic<bool> stop{false};
  std::atomic<int> answered{0}, not_asked{0}, failed{0};
  std::mutex mu;
  std::string failure;  // the last failed read's words
  auto loop = [&](const std::string& name) {
    while (!stop) {
      StatusRun run = Run(true, name);
      if (run.json.value("answered", false)) {
        ++answered;
      } else if (run.json.value("reason", "").starts_with("not asked: job ")) {
        ++not_asked;
      } else {
        ++failed;
        std::lock_guard<std::mutex> lock(mu);
        failure = run.words;
      }
      ::usleep(20000);
    }
  };
  std::thread first(loop, "first"), second(loop, "second");
  const bool asked_before = WaitUntil([&] { return answered > 1; }, 60000);
  std::vector<ChildProcess> prints;
  for (int i = 0; i < kCards; ++i) prints.push_back(StartPrint());
  const bool queued = WaitQueued(kCards);
  ChildProcess worker = StartWorker();
  const int code = worker.Wait(kCards * kJobMs);
  const int answered_while_queued = answered;
  const bool asked_after = WaitUntil([&] { return answered > answered_while_queued; }, 60000);
  stop = true;
  first.join();
  second.join();
  EXPECT_TRUE(asked_before);
  ASSERT_TRUE(queued);
  EXPECT_EQ(code, 0) << worker.Log();
  EXPECT_EQ(Queue().jobs, 0);
  EXPECT_EQ(sim_->CardFiles(), kCards) << "a card was lost or printed twice";
  EXPECT_EQ(sim_->CardCount(), kCards);
  EXPECT_GT(not_asked, 0);
  EXPECT_TRUE(asked_after);
  EXPECT_EQ(failed, 0) << answered << " answered, " << not_asked << " not asked; " << failure;
  // How each `orvane print` reports a try that found the port taken is the
  // job follower's business; here it only has to end.
  for (ChildProcess& print : prints) EXPECT_NE(print.Wait(code == 0 ? kJobMs : 1), -1);
}

}  // namespace
}  // namespace e2e
