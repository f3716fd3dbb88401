// The printer, data, jobs, cancel, spool-worker and status commands run as
// users run them: the built program against a fresh state directory holding
// a driver whose port carries the test language monitor over a file port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/spooler.h"
#include "testing/temp_home.h"

extern char** environ;

namespace {

struct Result {
  int status = -1;
  std::string out, err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SpoolerCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ORVANE_SPOOL_WORKER", "none", 1);
    ASSERT_TRUE(platform::spooler::AddMonitor(
        "Test Monitor", testing_support::BuildDir() + "/lib/libfake_language_monitor.so",
        {"CardCount", "RibbonInfo", "ConfigInfo", "VersionInfo", "SerialNumber"}));
    DRIVER_INFO_3W d{};
    d.pName = const_cast<WCHAR*>(u"Orvane");
    d.pDriverPath = const_cast<WCHAR*>(u"/nonexistent/libOvqNTdu.so");
    d.pMonitorName = const_cast<WCHAR*>(u"Test Monitor");
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&d)));
  }

  Result Orvane(std::vector<std::string> args) {
    args.insert(args.begin(), testing_support::BuildDir() + "/bin/orvane");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string out = home_.path() + "/stdout", err = home_.path() + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Result run;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
      int wstatus = 0;
      ::waitpid(pid, &wstatus, 0);
      run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    return run;
  }

  // Adds the printer "Desk" on a file port; returns the port's file.
  std::string AddDesk() {
    std::string file = home_.path() + "/port.out";
    Result r = Orvane({"printer", "add", "Desk", "--port", "file:" + file, "--driver", "Orvane"});
    EXPECT_EQ(r.status, 0) << r.err;
    return file;
  }

  static DWORD PrintJob(const std::string& bytes) {
    HANDLE h = nullptr;
    if (!OpenPrinterA("Desk", &h, nullptr)) return 0;
    DOC_INFO_1W doc{const_cast<WCHAR*>(u"Card"), nullptr, nullptr};
    DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc));
    DWORD written = 0;
    StartPagePrinter(h);
    WritePrinter(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written);
    EndPagePrinter(h);
    EndDocPrinter(h);
    ClosePrinter(h);
    return job;
  }

  testing_support::TempHome home_;
};

TEST_F(SpoolerCommandsTest, PrintersAreAddedListedAndRemoved) {
  std::string file = AddDesk();
  Result list = Orvane({"printer", "list"});
  ASSERT_EQ(list.status, 0);
  EXPECT_EQ(list.out, "Desk\tfile:" + file + "\tOrvane\t0 jobs\tdefault\n");
  auto port = platform::spooler::FindPort("file:" + file);
  ASSERT_TRUE(port);
  EXPECT_EQ(port->monitor, "Test Monitor");  // the driver's language monitor

  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case errors[] = {
      {{"printer", "add", "Other", "--port", "file:/tmp/x", "--driver", "Nope"},
       "orvane: the driver \"Nope\" is not installed\n"},
      {{"printer", "add", "Desk", "--port", "file:/tmp/x"},
       "orvane: a printer named \"Desk\" exists\n"},
      {{"printer", "add", "Other", "--port", "lpt1"},
       "orvane: \"lpt1\" is no port: use usb:DEVICE, socket:HOST:PORT, file:PATH or sim:SOCKET\n"},
      {{"printer", "remove", "Nobody"}, "orvane: no printer named \"Nobody\"\n"},
  };
  for (const auto& c : errors) {
    Result r = Orvane(c.args);
    EXPECT_EQ(r.status, 1) << c.args[1];
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_FALSE(platform::spooler::FindPort("file:/tmp/x")) << "a refused add leaves no port";
  ASSERT_EQ(Orvane({"printer", "remove", "Desk"}).status, 0);
  list = Orvane({"printer", "list"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, "");
}

TEST_F(SpoolerCommandsTest, DataValues) {
  AddDesk();
  struct Step {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  const Step steps[] = {
      {{"data", "set", "Desk", "PrinterError", "43"}, 0, "", ""},
      {{"data", "get", "Desk", "printererror"}, 0, "43\n", ""},
      {{"data", "get", "Desk", "PrinterError", "--hex"}, 0, "34 33 00\n", ""},
      {{"data", "get", "Desk", "RibbonInfo"}, 0, "answer:RibbonInfo\n", ""},  // asks the monitor
      {{"data", "set", "Desk", "Password", "hunter2"}, 0, "", ""},
      {{"data", "get", "Desk", "password"}, 0, "(set; not shown)\n", ""},  // a secret
      {{"data", "get", "Desk", "Password", "--hex"}, 0, "(set; not shown)\n", ""},
      {{"data", "delete", "Desk", "PrinterError"}, 0, "", ""},
      {{"data", "get", "Desk", "PrinterError"},
       1,
       "",
       "orvane: \"Desk\" has no value \"PrinterError\"\n"},
      {{"data", "delete", "Desk", "PrinterError"},
       1,
       "",
       "orvane: \"Desk\" has no value \"PrinterError\"\n"},
      {{"data", "get", "Nobody", "PrinterError"}, 1, "", "orvane: no printer named \"Nobody\"\n"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.args[1] + " " + s.args[3]);
    Result r = Orvane(s.args);
    EXPECT_EQ(r.status, s.status);
    EXPECT_EQ(r.out, s.out);
    EXPECT_EQ(r.err, s.err);
  }
}

TEST_F(SpoolerCommandsTest, JobsAreListedCancelledAndSentByTheWorker) {
  std::string file = AddDesk();
  DWORD first = PrintJob("first job");
  DWORD second = PrintJob(std::string(2500, 's'));
  Result jobs = Orvane({"jobs"});
  ASSERT_EQ(jobs.status, 0);
  EXPECT_EQ(jobs.out, std::to_string(first) + "\tqueued\t1 page\tCard\n" + std::to_string(second) +
                          "\tqueued\t1 page\tCard\n");
  Result cancel = Orvane({"cancel", "--printer", "Desk"});
  ASSERT_EQ(cancel.status, 0) << cancel.err;
  EXPECT_EQ(cancel.out, "cancelled job " + std::to_string(first) + "\n");
  Result worker = Orvane({"spool-worker", "Desk"});
  ASSERT_EQ(worker.status, 0) << worker.err;
  EXPECT_EQ(ReadFile(file), std::string(2500, 's'));
  EXPECT_EQ(Orvane({"jobs", "--printer", "Desk"}).out, "");
  Result none = Orvane({"cancel"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "orvane: \"Desk\" has no jobs\n");
  EXPECT_EQ(Orvane({"cancel", "--printer", "Desk", "77"}).err, "orvane: \"Desk\" has no job 77\n");
}

TEST_F(SpoolerCommandsTest, StatusAsksTheMonitorAfresh) {
  AddDesk();
  ASSERT_EQ(Orvane({"data", "set", "Desk", "PrinterError", "1"}).status, 0);
  ASSERT_EQ(Orvane({"data", "set", "Desk", "CardCount", "5"}).status, 0);
  Result r = Orvane({"status", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto status = nlohmann::json::parse(r.out);
  EXPECT_EQ(status["printer"], "Desk");
  EXPECT_EQ(status["PrinterError"], "1");
  EXPECT_TRUE(status["DeviceError"].is_null());
  EXPECT_EQ(status["CardCount"], "answer:CardCount");  // not the stored 5
  EXPECT_EQ(status["SerialNumber"], "answer:SerialNumber");
  EXPECT_TRUE(status["RibbonInfo"].is_object());
  EXPECT_TRUE(status["PrinterErrorTitle"].is_null());
  Result words = Orvane({"status", "--printer", "Desk"});
  EXPECT_NE(words.out.find("  Printer error: none\n"), std::string::npos) << words.out;
  EXPECT_NE(words.out.find("  Device error: unknown\n"), std::string::npos) << words.out;

  ASSERT_EQ(Orvane({"data", "set", "Desk", "PrinterError", "43"}).status, 0);
  words = Orvane({"status"});
  EXPECT_NE(words.out.find("  Printer error: 43 Ribbon Out\n"), std::string::npos) << words.out;
  status = nlohmann::json::parse(Orvane({"status", "--json"}).out);
  EXPECT_EQ(status["PrinterErrorTitle"], "Ribbon Out");
}

}  // namespace
