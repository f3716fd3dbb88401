// The printer, data, jobs, cancel, spool-worker and status commands run as
// users run them: the built program against a fresh state directory holding
// a driver whose port carries the test language monitor over a file port.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Each test gets a fresh state directory from home_ and installs the test monitor and the "Orvane"
// driver again, so no test depends on printers, jobs or values left by another.
class SpoolerCommandsTest : public ::testing::Test {
 protected:
  // The jobs test expects both of its jobs still queued until it runs `orvane spool-worker`
  // itself; the variable is set here, before any command of any test runs.
  void SetUp() override {
    ::setenv("ORVANE_SPOOL_WORKER", "none", 1);
    // The monitor is registered with the value names it answers; "data get RibbonInfo" and the
    // status test's StatusInfo and SerialNumber lines depend on this list.
    ASSERT_TRUE(platform::spooler::AddMonitor(
        "Test Monitor", testing_support::BuildDir() + "/lib/libfake_language_monitor.so",
        {"CardCount", "RibbonInfo", "ConfigInfo", "VersionInfo", "SerialNumber", "StatusInfo"}));
    // The driver path names no file. These tests use only the driver's name and its monitor name,
    // and the first test checks that "printer add" gives that monitor to the new port.
    DRIVER_INFO_3W d{};
    d.pName = const_cast<WCHAR*>(u"Orvane");
    d.pDriverPath = const_cast<WCHAR*>(u"/nonexistent/libOvqNTdu.so");
    d.pMonitorName = const_cast<WCHAR*>(u"Test Monitor");
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&d)));
  }

  // Outcome carries the exit status and the separate stdout and stderr texts that every test
  // compares exactly.
  Result Orvane(std::vector<std::string> args) { return cli_test::RunOrvane(std::move(args)); }

  // Adds the printer "Desk" on a file port; returns the port's file.
  std::string AddDesk() {
    // The port file lives inside the fresh home. The add is checked with EXPECT rather than
    // ASSERT, so the file name is still returned and the calling test goes on to report its own
    // failures.
    std::string file = home_.path() + "/port.out";
    Result r = Orvane(
        {"printer", "add", "--printer", "Desk", "--port", "file:" + file, "--driver", "Orvane"});
    EXPECT_EQ(r.status, 0) << r.err;
    return file;
  }

  // Returns the job id StartDocPrinterW gives, or 0 when "Desk" cannot be opened. The single page
  // pair is why `orvane jobs` shows "1 page", and ending the document leaves a complete job in the
  // queue.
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

// The listing line is tab-separated: name, port, driver, job count and "default". The only printer
// added is reported as the default.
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
  // A refused state (unknown driver, duplicate name, unknown printer) exits 1, while a port text
  // that does not parse exits 2.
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
  // c.args[1] names the subcommand ("add" or "remove") in any failure message.
  for (const auto& c : errors) {
    Result r = Orvane(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[1];
    EXPECT_EQ(r.err, c.err);
  }
  // Two of the refused adds name file:/tmp/x, so this checks that neither refusal registered the
  // port before failing.
  EXPECT_FALSE(platform::spooler::FindPort("file:/tmp/x")) << "a refused add leaves no port";
  ASSERT_EQ(Orvane({"printer", "remove", "--printer", "Desk"}).status, 0);
  list = Orvane({"printer", "list"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, "no printers\n");
}

// The steps run in order and build on each other: a value set in one step is read, deleted and
// then missed by later steps.
TEST_F(SpoolerCommandsTest, DataValues) {
  AddDesk();
  struct Step {
    std::vector<std::string> args;
    int status;
    std::string out, err;
    bool err_is_start = false;  // the rest holds the time it was stored
  };
  // Values read back from the store come with a stderr notice that begins with this text and
  // continues with the time they were stored, so only its start is compared.
  const auto stored = [](const char* name) {
    return "orvane data get: \"" + std::string(name) + "\" is the value stored 20";
  };
  // The steps show that names match regardless of case ("printererror"), that a missing --printer
  // means the default "Desk", that --hex shows the stored bytes with their trailing NUL ("43"
  // gives 34 33 00), and that "Password" is never shown in either form.
  const Step steps[] = {
      {{"data", "set", "--printer", "Desk", "PrinterError", "43"},
       0,
       "Stored \"PrinterError\" for \"Desk\"\n",
       ""},
      {{"data", "get", "--printer", "Desk", "printererror"},
       0,
       "43\n",
       stored("printererror"),
       true},
      {{"data", "get", "PrinterError", "--hex"},
       0,
       "34 33 00\n",
       stored("PrinterError"),
       true},                                                         // default printer
      {{"data", "get", "RibbonInfo"}, 0, "answer:RibbonInfo\n", ""},  // asks the monitor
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
    if (s.err_is_start) {
      // rfind with a start position of 0 can only match at the front, so this is a prefix test.
      EXPECT_EQ(r.err.rfind(s.err, 0), 0u) << r.err;
      EXPECT_NE(r.err.find(" ago; orvane status asks the printer\n"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, s.err);
    }
  }
}

// The second job is 2500 bytes long, so that after the first job is cancelled the port file shows
// exactly which job the worker sent.
TEST_F(SpoolerCommandsTest, JobsAreListedCancelledAndSentByTheWorker) {
  std::string file = AddDesk();
  DWORD first = PrintJob("first job");
  DWORD second = PrintJob(std::string(2500, 's'));
  Result jobs = Orvane({"jobs"});
  ASSERT_EQ(jobs.status, 0);
  EXPECT_EQ(jobs.out, std::to_string(first) + "\tqueued\t1 page\tCard\n" + std::to_string(second) +
                          "\tqueued\t1 page\tCard\n");
  // With no job id given, cancel takes the first queued job, the one PrintJob returned first.
  Result cancel = Orvane({"cancel", "--printer", "Desk"});
  ASSERT_EQ(cancel.status, 0) << cancel.err;
  EXPECT_EQ(cancel.out, "Cancelled job " + std::to_string(first) + " on \"Desk\"\n");
  Result worker = Orvane({"spool-worker", "Desk"});
  ASSERT_EQ(worker.status, 0) << worker.err;
  // The port file holds only the second job's bytes, so the cancelled job was never sent.
  EXPECT_EQ(ReadFile(file), std::string(2500, 's'));
  EXPECT_EQ(Orvane({"jobs", "--printer", "Desk"}).out, "no jobs\n");
  // With no jobs left, cancel fails with exit 1; an unknown id such as 77 is named in its own
  // message.
  Result none = Orvane({"cancel"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "orvane cancel: \"Desk\" has no jobs\n");
  EXPECT_EQ(Orvane({"cancel", "--printer", "Desk", "77"}).err,
            "orvane cancel: \"Desk\" has no job 77\n");
}

// What the monitor answers, what is stored, and what `orvane status` makes
// of it in words and in JSON. The answers are the monitor's texts, so the
// printer-error code comes with them.
TEST_F(SpoolerCommandsTest, StatusSaysWhetherThePrinterAnsweredAndWhatItSaid) {
  AddDesk();
  const std::string answers = home_.path() + "/answers";
  // Each case writes the monitor's StatusInfo answer into this directory before the status
  // commands run.
  std::filesystem::create_directories(answers);
  ::setenv("ORVANE_FAKE_ANSWERS", answers.c_str(), 1);
  struct Case {
    const char* name;
    const char* status_answer;  // "": the monitor has no answer
    std::vector<std::pair<std::string, std::string>> stored;
    int exit;
    std::vector<std::string> lines;    // expected in the words
    std::vector<std::string> missing;  // never in the words
    nlohmann::json json;               // expected members of the JSON object
  } cases[] = {
      {"IdleWithoutError",
       "Busy=0;Error=0;Status=0;Print=0;Secure=0;Count=17;PrinterError=1;PrinterStatus=-1;",
       {{"CardCount", "5"}},
       0,
       {"  Printer: answered\n", "  Printer error: none\n", "  Cards printed: 17\n",
        "  Serial number: answer:SerialNumber\n"},
       {"Device error", "stored", "orvane log"},
       {{"answered", true},
        {"in_error", false},
        {"PrinterError", 1},
        {"DeviceError", 0},
        {"CardCount", 17},
        {"PrinterErrorTitle", nullptr},
        {"stored_at", nlohmann::json::object()}}},
      {"IdleInError",
       "Busy=0;Error=24;Status=2;Print=0;Secure=0;Count=3;PrinterError=43;PrinterStatus=-1;",
       {{"PrinterError", "1"}},
       0,
       {"  Printer error: 43 Ribbon Out\n", "  Device error: 24\n", "  Cards printed: 3\n"},
       {"none"},
       {{"answered", true},
        {"in_error", true},
        {"PrinterError", 43},
        {"DeviceError", 24},
        {"PrinterErrorTitle", "Ribbon Out"}}},
      {"UnreadableAnswer",
       "garbage",
       {{"PrinterError", "1"}, {"DeviceError", "24"}, {"CardCount", "9"}},
       1,
       {"  Printer: did not answer: its status answer could not be read\n",
        "  Printer error: none (stored ", "  Cards printed: 9 (stored ",
        "  More in the log: orvane log --printer \"Desk\"\n"},
       {"Device error"},  // 24 is no explanation of "none"
       {{"answered", false},
        {"in_error", false},
        {"PrinterError", 1},
        {"DeviceError", nullptr},
        {"CardCount", 9}}},
      {"NoAnswer",
       "",
       {{"PrinterError", "45"}, {"DeviceError", "25"}},
       1,
       {"  Printer: did not answer: no answer it could read came back in time\n",
        "  Printer error: 45 ", "  Device error: 25 (stored ", "  Serial number: unknown\n"},
       {},
       {{"answered", false}, {"in_error", true}, {"PrinterError", 45}, {"DeviceError", 25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty file means the monitor has no answer, as in the NoAnswer case.
    std::ofstream(answers + "/StatusInfo") << c.status_answer;
    // Deleting values left by the previous case ignores the result, because a value may not exist
    // yet.
    for (const char* value : {"PrinterError", "DeviceError", "CardCount"})
      Orvane({"data", "delete", "--printer", "Desk", value});
    for (const auto& [value, text] : c.stored)
      ASSERT_EQ(Orvane({"data", "set", "--printer", "Desk", value, text}).status, 0);

    // The exit code is 0 only when the printer answered, and stderr is empty exactly then. In
    // IdleWithoutError the stored CardCount 5 loses to the answered Count=17, and no "stored" text
    // appears.
    Result words = Orvane({"status", "--printer", "Desk"});
    EXPECT_EQ(words.status, c.exit) << words.err;
    EXPECT_TRUE(words.out.starts_with("Desk\n")) << words.out;
    for (const std::string& line : c.lines)
      EXPECT_NE(words.out.find(line), std::string::npos) << line << " in\n" << words.out;
    for (const std::string& text : c.missing)
      EXPECT_EQ(words.out.find(text), std::string::npos) << text << " in\n" << words.out;
    EXPECT_EQ(words.err.empty(), c.exit == 0) << words.err;

    // Without --printer, the JSON form reports the default printer "Desk".
    Result r = Orvane({"status", "--json"});
    EXPECT_EQ(r.status, c.exit) << r.err;
    auto json = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(json.is_object()) << r.out;
    EXPECT_EQ(json["printer"], "Desk");
    // Only the keys a case lists are checked; nullptr expects JSON null. In UnreadableAnswer,
    // DeviceError is null because the stored PrinterError 1 means no error, so the stored 24
    // explains nothing.
    for (const auto& [key, value] : c.json.items()) EXPECT_EQ(json[key], value) << key;
    // Any failing case falls back to stored values: the store holds a PrinterError in each, so a
    // reason and the time it was stored are both expected.
    if (c.exit) {
      // What came from the store says when it was stored.
      EXPECT_TRUE(json["reason"].is_string());
      EXPECT_TRUE(json["stored_at"]["PrinterError"].is_string()) << json.dump();
    }
  }
  ::unsetenv("ORVANE_FAKE_ANSWERS");
}

}  // namespace
