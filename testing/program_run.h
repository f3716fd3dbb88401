// Runs a built program of the package to its end, with or without a display,
// and keeps the dynamic loader's own account of what it loaded
// (LD_DEBUG=files): the tests of what the dialog programs load use it.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/clock.h"
#include "platform/shell/shell.h"
#include "testing/temp_home.h"

namespace testing_support {

struct ProgramRun {
  int code = -1;  // -1 when it could not be started or did not end
  std::string loader_log;

  bool Loaded(const std::string& library) const {
    return loader_log.find(library) != std::string::npos;
  }
};

// `log_dir` receives the loader's account; the program sees this process's
// environment with the display chosen here.
inline ProgramRun RunBuiltProgram(const std::string& name, const std::vector<std::string>& args,
                                  bool display, const std::string& log_dir) {
  const std::string log = log_dir + "/loader-" + name + ".log";
  ::unlink(log.c_str());
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* var : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LD_DEBUG"}) {
    if (const char* value = std::getenv(var)) saved.emplace_back(var, value);
    ::unsetenv(var);
  }
  if (display) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("LD_DEBUG", "files", 1);
  platform::shell::StartOptions options;
  options.stdout_path = log;
  const pid_t pid = platform::shell::StartProgram(BuildDir() + "/bin/" + name, args, options);
  ::unsetenv("LD_DEBUG");
  ::unsetenv("QT_QPA_PLATFORM");
  for (const auto& [var, value] : saved) ::setenv(var.c_str(), value.c_str(), 1);
  ProgramRun run;
  if (pid <= 0) return run;
  platform::SystemClock real;
  platform::ScopedClock real_clock(real);
  if (platform::shell::WaitForProgram(pid, 60000, &run.code) != WAIT_OBJECT_0) ::kill(pid, SIGKILL);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  run.loader_log = text.str();
  return run;
}

}  // namespace testing_support
