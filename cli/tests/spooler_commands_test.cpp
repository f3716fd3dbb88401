// The printer, data, jobs, cancel, spool-worker and status commands run as
// users run them: the built program against a fresh state directory holding
// a driver whose port carries the test language monitor over a file port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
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
        {"CardCount", "RibbonInfo", "ConfigInfo", "VersionInfo", "SerialNumber", "StatusInfo"}));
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

// What the monitor answers, what is stored, and what `orvane status` makes
// of it in words and in JSON. The answers are the monitor's texts, so the
// printer-error code comes with them.
TEST_F(SpoolerCommandsTest, StatusSaysWhetherThePrinterAnsweredAndWhatItSaid) {
  AddDesk();
  const std::string answers = home_.path() + "/answers";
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
        "orvane log --printer \"Desk\""},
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
    std::ofstream(answers + "/StatusInfo") << c.status_answer;
    for (const char* value : {"PrinterError", "DeviceError", "CardCount"})
      Orvane({"data", "delete", "Desk", value});
    for (const auto& [value, text] : c.stored)
      ASSERT_EQ(Orvane({"data", "set", "Desk", value, text}).status, 0);

    Result words = Orvane({"status", "--printer", "Desk"});
    EXPECT_EQ(words.status, c.exit) << words.err;
    EXPECT_TRUE(words.out.starts_with("Desk\n")) << words.out;
    for (const std::string& line : c.lines)
      EXPECT_NE(words.out.find(line), std::string::npos) << line << " in\n" << words.out;
    for (const std::string& text : c.missing)
      EXPECT_EQ(words.out.find(text), std::string::npos) << text << " in\n" << words.out;
    EXPECT_EQ(words.err.empty(), c.exit == 0) << words.err;

    Result r = Orvane({"status", "--json"});
    EXPECT_EQ(r.status, c.exit) << r.err;
    auto json = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(json.is_object()) << r.out;
    EXPECT_EQ(json["printer"], "Desk");
    for (const auto& [key, value] : c.json.items()) EXPECT_EQ(json[key], value) << key;
    if (c.exit) {
      // What came from the store says when it was stored.
      EXPECT_TRUE(json["reason"].is_string());
      EXPECT_TRUE(json["stored_at"]["PrinterError"].is_string()) << json.dump();
    }
  }
  ::unsetenv("ORVANE_FAKE_ANSWERS");
}

}  // namespace
