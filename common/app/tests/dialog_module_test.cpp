// What the built dialog programs load: their dialogs, and with them Qt, only
// when they may have something to show. The dynamic loader's own account
// (LD_DEBUG=files) says which libraries a run loaded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/sync.h"
#include "platform/shell/shell.h"
#include "testing/temp_home.h"
#include "toolbox/toolbox_app.h"

namespace {

struct Outcome {
  int code = -1;
  std::string loader_log;
};

// Runs a built program to its end, with or without a display, in a fresh
// state folder that has no printer at all; this process holds the named
// mutex `held` meanwhile, when one is given.
Outcome RunProgram(const std::string& name, const std::vector<std::string>& args, bool display,
                   const std::string& held = {}) {
  testing_support::TempHome home;
  platform::UniqueHandle holder;
  if (!held.empty()) holder.reset(CreateMutexA(nullptr, FALSE, held.c_str()));
  const std::string log = home.path() + "/loader.log";
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* var : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LD_DEBUG"}) {
    if (const char* value = std::getenv(var)) saved.emplace_back(var, value);
    ::unsetenv(var);
  }
  if (display) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("LD_DEBUG", "files", 1);
  platform::shell::StartOptions options;
  options.stdout_path = log;
  const pid_t pid =
      platform::shell::StartProgram(testing_support::BuildDir() + "/bin/" + name, args, options);
  ::unsetenv("LD_DEBUG");
  ::unsetenv("QT_QPA_PLATFORM");
  for (const auto& [var, value] : saved) ::setenv(var.c_str(), value.c_str(), 1);
  Outcome outcome;
  if (pid <= 0) return outcome;
  platform::SystemClock real;
  platform::ScopedClock real_clock(real);
  platform::shell::WaitForProgram(pid, 60000, &outcome.code);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  outcome.loader_log = text.str();
  return outcome;
}

TEST(DialogPrograms, LoadTheirDialogsOnlyWhenTheyMayShowOne) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    bool display;
    bool dialogs;          // whether the dialogs module, and Qt, were loaded
    bool running = false;  // another instance holds the name
  } cases[] = {
      {"OvqMon", {"-pDesk"}, false, false},
      {"OvqMon", {"-pDesk"}, true, false},  // no job in the queue to watch
      {"OvqTbo", {"-pDesk", "-fLowRibbon"}, false, false},
      {"OvqTbo", {"-pDesk", "-fCalibrateSensors"}, true, false},
      {"OvqTbo", {"-pDesk", "-fNoSuchFunction"}, true, false},
      {"OvqTbo", {"-pDesk", "-flowribbon"}, true, true},
      {"OvqTbo", {"-pDesk", "-flowribbon"}, true, false, true},  // that toolbox runs already
  };
  for (const Case& c : cases) {
    std::string held;
    if (c.running) held = std::string(CToolboxApp::kMutexPrefix) + "-PDESK -FLOWRIBBON";
    const Outcome run = RunProgram(c.program, c.args, c.display, held);
    const std::string what = std::string(c.program) + " " + c.args.back() +
                             (c.display ? " with a display" : " without one");
    EXPECT_EQ(run.code, 0) << what;
    EXPECT_NE(run.loader_log.find("libplatform.so"), std::string::npos) << what;
    EXPECT_EQ(run.loader_log.find("_dialogs.so") != std::string::npos, c.dialogs) << what;
    EXPECT_EQ(run.loader_log.find("libQt6Widgets") != std::string::npos, c.dialogs) << what;
  }
}

}  // namespace
