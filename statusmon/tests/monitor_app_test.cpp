// The status monitor program as its start-up hook runs it: the command
// line, one instance per printer, the polling loop on the platform clock,
// the password prompt and the foreground-lock timeout.
#include <QLineEdit>
#include <chrono>
#include <map>
#include <thread>

#include "platform/shell/shell.h"
#include "platform/ui/system_parameters.h"
#include "statusmon/resources.h"
#include "statusmon/status_mon_app.h"
#include "statusmon/tests/monitor_fixture.h"

namespace statusmon_test {
namespace {

TEST(StatusMonCommandLine, ThePrinterNameFollowsTheFlag) {
  struct Case {
    std::vector<std::string> args;
    std::string name;
  };
  const Case cases[] = {
      {{"-pDesk Two"}, "Desk Two"},  // -p"Desk Two" arrives as one argument
      {{"-p", "Desk"}, "Desk"},
      {{"/pDesk"}, "Desk"},
      {{"-pDesk", "Lobby"}, "Lobby"},  // a later plain argument replaces it
      {{"-s", "-pDesk"}, "Desk"},
      {{"Early", "-pDesk"}, "Desk"},
      {{"-xDesk"}, ""},  // other flags select nothing
      {{"-p"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    CStatusMonCommandLine line;
    platform::ui::ParseCommandLine(c.args, line);
    EXPECT_EQ(line.printer_name, c.name) << (c.args.empty() ? "" : c.args[0]);
  }
  CStatusMonCommandLine line;
  platform::ui::ParseCommandLine({"-s"}, line);
  EXPECT_TRUE(line.silent);
}

TEST(StatusMonCommandLine, TheInstanceNameIgnoresLetterCase) {
  EXPECT_EQ(CStatusMonApp::MutexName("Desk"), CStatusMonApp::MutexName("DESK"));
  EXPECT_EQ(CStatusMonApp::MutexName("désk"), CStatusMonApp::MutexName("DÉSK"));
  EXPECT_NE(CStatusMonApp::MutexName("Desk"), CStatusMonApp::MutexName("Desk2"));
}

class StatusMonApp : public MonitorTest {
 protected:
  int Run(const std::string& printer = kPrinter) {
    CStatusMonApp app;
    return app.Run({"-p" + printer});
  }
  void TypePassword(QDialog& d, const std::string& text) {
    auto* field = static_cast<platform::ui::Dialog&>(d).ItemAs<QLineEdit>(statusmon::IDC_PASSWORD);
    ASSERT_NE(field, nullptr);
    field->insert(QString::fromStdString(text));  // as typed: the length limit applies
  }
  // Deletes the queue's jobs after `polls` sleeps, so the run ends there.
  void EmptyQueueAfter(int polls, std::function<void(int)> each_sleep = nullptr) {
    // The clock copies its hook for every sleep: the count lives outside.
    auto count = std::make_shared<int>(0);
    clock.OnSleep([this, polls, each_sleep, count](DWORD) {
      int n = ++*count;
      if (each_sleep) each_sleep(n);
      if (n < polls) return;
      HANDLE h = nullptr;
      ASSERT_TRUE(OpenPrinterA(kPrinter, &h, nullptr));
      for (DWORD id : Jobs()) SetJobW(h, id, 0, nullptr, JOB_CONTROL_DELETE);
      ClosePrinter(h);
    });
  }
};

TEST_F(StatusMonApp, AnEmptyPrinterNameOrQueueEndsAtOnce) {
  QueueJob();
  SetValue("PrinterError", "21");
  CStatusMonApp app;
  EXPECT_EQ(app.Run({"-p"}), 0);
  EXPECT_EQ(app.Run({}), 0);
  AddPrinter("Idle", home.path() + "/h.hlp");
  EXPECT_EQ(Run("Idle"), 0);
  EXPECT_TRUE(clock.Sleeps().empty());
  EXPECT_TRUE(seen.empty());
}

TEST_F(StatusMonApp, PollsEveryTwoSecondsUntilTheQueueIsEmpty) {
  QueueJob();
  SetValue("PrinterError", "1");
  EmptyQueueAfter(3);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(clock.Sleeps(), (std::vector<DWORD>{2000, 2000, 2000}));
}

TEST_F(StatusMonApp, TheForegroundLockTimeoutIsZeroWhileRunningAndRestoredAtExit) {
  QueueJob();
  SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, TimeoutAsParam(30000), SPIF_UPDATEINIFILE);
  DWORD during = 99;
  EmptyQueueAfter(1,
                  [&](int) { SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &during, 0); });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(during, 0u);
  DWORD after = 0;
  SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &after, 0);
  EXPECT_EQ(after, 30000u);
}

TEST_F(StatusMonApp, ThePasswordSequence) {
  QueueJob();
  SetValue("PrinterError", "100");
  const std::string password(40, 'k');  // more than the field takes
  std::string stored_after_prompt;
  bool stored = false;
  act = [&](QDialog& d) {
    if (seen.back().kind == "password") {
      TypePassword(d, password);
    }
    Press(d, platform::ui::kIdOk);
  };
  EmptyQueueAfter(6, [&](int n) {
    if (n == 1) stored = Stored("Password", &stored_after_prompt);
  });
  EXPECT_EQ(Run(), 0);
  // Prompt at once, three silent polls, the fifth shows "Invalid Password",
  // and the poll after that prompts again.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].kind, "password");
  EXPECT_EQ(seen[0].caption, kPrinter);
  EXPECT_EQ(seen[1].title, "Invalid Password");
  EXPECT_EQ(seen[2].kind, "password");
  EXPECT_EQ(clock.Sleeps().size(), 6u);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored_after_prompt, std::string(32, 'k'));  // 32 bytes, no terminator
  // The secret does not outlive the monitor.
  std::string left;
  EXPECT_FALSE(Stored("Password", &left));
}

TEST_F(StatusMonApp, AnEmptyPasswordIsWrittenAsAnEmptyValue) {
  QueueJob();
  SetValue("PrinterError", "100");
  std::string value = "unset";
  bool stored = false;
  EmptyQueueAfter(1, [&](int) { stored = Stored("Password", &value); });
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(stored);
  EXPECT_EQ(value, "");
}

TEST_F(StatusMonApp, CancellingThePromptDeletesTheJobAndTheNextPollEnds) {
  QueueJob();
  SetValue("PrinterError", "100");
  act = [](QDialog& d) { Press(d, platform::ui::kIdCancel); };
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, "password");
  EXPECT_TRUE(Jobs().empty());
  EXPECT_EQ(clock.Sleeps(), (std::vector<DWORD>{2000}));
  std::string value;
  EXPECT_FALSE(Stored("Password", &value));
}

TEST_F(StatusMonApp, ThePromptFlashesEverySecondWhileNotActive) {
  QueueJob();
  SetValue("PrinterError", "100");
  int flashes_inactive = -1, flashes_active = -1;
  act = [&](QDialog& d) {
    auto& prompt = static_cast<platform::ui::Dialog&>(d);
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    clock.Advance(999);
    prompt.RunDueTimers();
    EXPECT_EQ(prompt.FlashCount(), 0);
    clock.Advance(1);
    prompt.RunDueTimers();
    clock.Advance(1000);
    prompt.RunDueTimers();
    flashes_inactive = prompt.FlashCount();
    QApplication::setActiveWindow(&prompt);
    clock.Advance(1000);
    prompt.RunDueTimers();
    flashes_active = prompt.FlashCount();
    Press(d, platform::ui::kIdCancel);
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(flashes_inactive, 2);
  EXPECT_EQ(flashes_active, 2);
}

// A second monitor for the same printer, in another process and with the
// name in other letters, ends at once without a poll.
TEST_F(StatusMonApp, OneMonitorPerPrinterAcrossProcesses) {
  QueueJob();
  SetValue("PrinterError", "1");
  std::string program = testing_support::BuildDir() + "/bin/OvqMon";
  pid_t first =
      platform::shell::StartProgram(program, platform::shell::SplitCommandLine("-p\"Desk\""));
  ASSERT_GT(first, 0);
  // The first monitor holds its name once its first poll has run; give it
  // time on the real clock, then expect this process to be refused.
  bool refused = false;
  for (int i = 0; i < 100 && !refused; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    CSingleInstanceApp probe;
    refused = !probe.CreateInstanceMutex(CStatusMonApp::MutexName("DESK"));
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(Run("DESK"), 0);
  EXPECT_TRUE(clock.Sleeps().empty());
  ::kill(first, SIGKILL);
  int code = 0;
  platform::shell::WaitForProgram(first, 5000, &code);
}

// Without a display the program ends at once with 0 and touches nothing.
TEST_F(StatusMonApp, WithoutADisplayTheProgramEndsAtOnce) {
  QueueJob();
  SetValue("PrinterError", "21");
  SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, TimeoutAsParam(4321), SPIF_UPDATEINIFILE);
  std::map<std::string, std::string> saved;
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* v = std::getenv(name)) saved[name] = v;
    ::unsetenv(name);
  }
  pid_t pid = platform::shell::StartProgram(testing_support::BuildDir() + "/bin/OvqMon",
                                            {"-p" + std::string(kPrinter)});
  for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
  ASSERT_GT(pid, 0);
  platform::SystemClock real;
  platform::ScopedClock real_clock(real);  // the program's end is waited for in real time
  int code = -1;
  ASSERT_EQ(platform::shell::WaitForProgram(pid, 30000, &code), WAIT_OBJECT_0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Jobs().size(), 1u);
  DWORD timeout = 0;
  SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
  EXPECT_EQ(timeout, 4321u);
}

}  // namespace
}  // namespace statusmon_test
