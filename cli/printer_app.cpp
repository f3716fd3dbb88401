/*
 * Runs orvane-printer-app for the current state directory: it starts the program as a background
 * server, asks it to shut down and adds printers to it. Whether it runs is judged only by whether
 * its socket answers, and start and stop poll that test until it changes or time runs out.
 */
#include "cli/printer_app.h"

#include <chrono>
#include <thread>
#include <vector>

#include "cli/sim_manager.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/shell/shell.h"

namespace cli {
namespace {

constexpr char kProgram[] = "orvane-printer-app";

// Where the application keeps its state; it makes the same paths itself
// (printerapp/app_paths.cpp).
std::string AppDirectory() { return platform::StateDirectory() + "/printerapp"; }
std::string SocketPath() { return AppDirectory() + "/" + kProgram + ".sock"; }

// Runs a sub-command of the application and returns its exit status.
int Run(const install::PackagePaths& package, const std::vector<std::string>& args) {
  // 127 when no program could be started; otherwise the status the wait reports, starting from 1.
  pid_t pid = platform::shell::StartProgram(package.Program(kProgram), args);
  if (pid <= 0) return 127;
  int code = 1;
  platform::shell::WaitForProgram(pid, 30000, &code);
  return code;
}

template <typename Done>
bool WaitFor(Done done, int seconds) {
  // Polls every 10 ms, so 10 seconds means 1000 tries, then tests once more after the last sleep.
  for (int i = 0; i < seconds * 100; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

}  // namespace

bool PrinterAppRunning() { return SocketAnswers(SocketPath()); }

bool StartPrinterApp(const install::PackagePaths& package, int port,
                     const std::vector<std::string>& options, std::string* error) {
  // A running app is kept as it is, even when its port or options differ from the ones asked for.
  if (PrinterAppRunning()) return true;
  if (!platform::MakeDirectories(AppDirectory())) {
    *error = "cannot create " + AppDirectory();
    return false;
  }
  const std::string log = AppDirectory() + "/server.out";
  // With port 8631 and option "a=b" the arguments are: server -o server-port=8631 -o a=b.
  std::vector<std::string> args = {"server", "-o", "server-port=" + std::to_string(port)};
  for (const std::string& option : options) {
    args.push_back("-o");
    args.push_back(option);
  }
  pid_t pid = platform::shell::StartProgram(package.Program(kProgram), args, {true, log});
  if (pid <= 0) {
    *error = "cannot start " + package.Program(kProgram);
    return false;
  }
  if (WaitFor(PrinterAppRunning, 10)) return true;
  *error = "it did not start; see " + log + " and " + AppDirectory() + "/" + kProgram + ".log";
  return false;
}

bool StopPrinterApp(const install::PackagePaths& package, std::string* error) {
  if (!PrinterAppRunning()) return true;
  // A failed shutdown request counts as a failure only if the app still answers afterwards.
  if (Run(package, {"shutdown"}) != 0 && PrinterAppRunning()) {
    *error = "it refused to shut down";
    return false;
  }
  if (WaitFor([] { return !PrinterAppRunning(); }, 30)) return true;
  *error = "it is still finishing a job; try again when the job is done";
  return false;
}

bool AddToPrinterApp(const install::PackagePaths& package, const std::string& printer,
                     std::string* error) {
  const std::string uri = "orvane:///" + platform::PercentEncode(printer);
  if (Run(package, {"add", "-d", printer, "-v", uri, "-m", "orvane_card"}) == 0) return true;
  *error = "the printer application did not take it";
  return false;
}

}  // namespace cli
