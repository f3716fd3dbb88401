// The printer, data, jobs, cancel, spool-worker and status commands run as
// users run them: the built program against a fresh state directory holding
// a driver whose port carries the test language monitor over a file port.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/tests/orvane_run.h"
#include "platform/base/text.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/spooler.h"
#include "testing/temp_home.h"

namespace {

using cli_test::ReadFile;
using Result = cli_test::Outcome;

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

  Result Orvane(std::vector<std::string> args) { return cli_test::RunOrvane(std::move(args)); }

  // Adds the printer "Desk" on a file port; returns the port's file.
  std::string AddDesk() {
    std::string file = home_.path() + "/port.out";
    Result r = Orvane({"printer", "add", "--printer", "Desk", "--port", "file:" + file});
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
    int status;
    std::string err;
  };
  const Case errors[] = {
      {{"printer", "add", "--printer", "Other", "--port", "file:/tmp/x", "--driver", "Nope"},
       1,
       "orvane printer add: the driver \"Nope\" is not installed\n"},
      {{"printer", "add", "--printer", "Desk", "--port", "file:/tmp/x"},
       1,
       "orvane printer add: a printer named \"Desk\" exists\n"},
      {{"printer", "add", "--printer", "Other", "--port", "lpt1"},
       2,
       "orvane printer add: \"lpt1\" is no port: use usb:DEVICE, socket:HOST:PORT, file:PATH or "
       "sim:SOCKET\n"},
      {{"printer", "remove", "--printer", "Nobody"},
       1,
       "orvane printer remove: no printer named \"Nobody\"\n"},
  };
  for (const auto& c : errors) {
    Result r = Orvane(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[1];
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_FALSE(platform::spooler::FindPort("file:/tmp/x")) << "a refused add leaves no port";
  ASSERT_EQ(Orvane({"printer", "remove", "--printer", "Desk"}).status, 0);
  list = Orvane({"printer", "list"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, "no printers\n");
}

TEST_F(SpoolerCommandsTest, DataValues) {
  AddDesk();
  struct Step {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  const Step steps[] = {
      {{"data", "set", "--printer", "Desk", "PrinterError", "43"},
       0,
       "Stored \"PrinterError\" for \"Desk\"\n",
       ""},
      {{"data", "get", "--printer", "Desk", "printererror"}, 0, "43\n", ""},
      {{"data", "get", "PrinterError", "--hex"}, 0, "34 33 00\n", ""},  // the default printer
      {{"data", "get", "RibbonInfo"}, 0, "answer:RibbonInfo\n", ""},    // asks the monitor
      {{"data", "set", "Password", "hunter2"}, 0, "Stored \"Password\" for \"Desk\"\n", ""},
      {{"data", "get", "password"}, 0, "(set; not shown)\n", ""},  // a secret
      {{"data", "get", "Password", "--hex"}, 0, "(set; not shown)\n", ""},
      {{"data", "delete", "PrinterError"}, 0, "Deleted \"PrinterError\" of \"Desk\"\n", ""},
      {{"data", "get", "PrinterError"},
       1,
       "",
       "orvane data get: \"Desk\" has no value \"PrinterError\"\n"},
      {{"data", "delete", "--printer", "Desk", "PrinterError"},
       1,
       "",
       "orvane data delete: \"Desk\" has no value \"PrinterError\"\n"},
      {{"data", "get", "--printer", "Nobody", "PrinterError"},
       1,
       "",
       "orvane data get: no printer named \"Nobody\"\n"},
  };
  for (const auto& s : steps) {
    std::string line;
    for (const auto& a : s.args) line += a + " ";
    SCOPED_TRACE(line);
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
  EXPECT_EQ(cancel.out, "Cancelled job " + std::to_string(first) + " on \"Desk\"\n");
  Result worker = Orvane({"spool-worker", "Desk"});
  ASSERT_EQ(worker.status, 0) << worker.err;
  EXPECT_EQ(ReadFile(file), std::string(2500, 's'));
  EXPECT_EQ(Orvane({"jobs", "--printer", "Desk"}).out, "no jobs\n");
  Result none = Orvane({"cancel"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "orvane cancel: \"Desk\" has no jobs\n");
  EXPECT_EQ(Orvane({"cancel", "--printer", "Desk", "77"}).err,
            "orvane cancel: \"Desk\" has no job 77\n");
}

TEST_F(SpoolerCommandsTest, StatusAsksTheMonitorAfresh) {
  AddDesk();
  ASSERT_EQ(Orvane({"data", "set", "PrinterError", "1"}).status, 0);
  ASSERT_EQ(Orvane({"data", "set", "CardCount", "5"}).status, 0);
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

  ASSERT_EQ(Orvane({"data", "set", "PrinterError", "43"}).status, 0);
  words = Orvane({"status"});
  EXPECT_NE(words.out.find("  Printer error: 43 Ribbon Out\n"), std::string::npos) << words.out;
  status = nlohmann::json::parse(Orvane({"status", "--json"}).out);
  EXPECT_EQ(status["PrinterErrorTitle"], "Ribbon Out");
}

}  // namespace
