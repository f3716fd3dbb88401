// `orvane sim start|stop|status|set KEY=VALUE...|out`: the default device
// model that stands in for a printer.
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/sim_error_names.h"
#include "cli/sim_manager.h"

namespace cli {
namespace {

// StartSim returns true at once when the model already runs, so starting twice still succeeds and
// prints the port.
void RunStart() {
  std::string error;
  if (!StartSim(install::PathsFromRunningProgram(), DefaultSimPaths(), &error)) Fail(error);
  std::cout << "Device model running on " << DefaultSimPort() << "\n";
}

// StopSim takes a missing pid or one that is not our model as already stopped, so this succeeds
// when no model runs.
void RunStop() {
  std::string error;
  if (!StopSim(DefaultSimPaths(), &error)) Fail(error);
  std::cout << "Device model stopped\n";
}

// Exit status 3 means not running; otherwise the exit status is that of the model's get command,
// which is called with no output string, so no answer file is written.
void RunStatus() {
  const SimPaths paths = DefaultSimPaths();
  if (!SimRunning(paths)) {
    std::cout << "Device model not running\n";
    ExitWith(3);
  }
  ExitWith(SimControl(install::PathsFromRunningProgram(), paths, {"get"}));
}

// Every setting is translated before the model is started, so one unknown error name stops the
// command with the list of names and leaves the model untouched; for example "error=card-jam"
// becomes "error=13", "clear" becomes "clear cover=0", and "error=7" passes as it is.
void RunSet(const std::vector<std::string>& settings) {
  std::vector<std::string> args = {"set"};
  for (const std::string& setting : settings) {
    auto model = ModelSettings(setting);
    if (!model) Fail(setting + ": use an error number or one of " + PrinterErrorNames());
    args.insert(args.end(), model->begin(), model->end());
  }
  const SimPaths paths = DefaultSimPaths();
  std::string error;
  // A set starts the model when it is not running, so no separate start is needed.
  if (!StartSim(install::PathsFromRunningProgram(), paths, &error)) Fail(error);
  // The model answers with its whole state; `orvane sim status` shows that.
  std::string answer;
  const int code = SimControl(install::PathsFromRunningProgram(), paths, args, &answer);
  if (code != 0) {
    while (!answer.empty() && answer.back() == '\n') answer.pop_back();
    Fail(answer.empty() ? "the device model did not take the change" : answer);
  }
  std::string typed;
  // The summary repeats what the user typed, not the translated model settings.
  for (const std::string& setting : settings) typed += (typed.empty() ? "" : " ") + setting;
  std::cout << "Device model set: " << typed << "\n";
}

void RunOut() {
  const SimPaths paths = DefaultSimPaths();
  std::cout << paths.out << "\n";
  std::error_code ec;
  std::vector<std::string> files;
  // A missing output folder sets ec and yields no entries, so only the path is printed.
  for (const auto& entry : std::filesystem::directory_iterator(paths.out, ec))
    files.push_back(entry.path().filename().string());
  // Sorted because directory order is not fixed.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) std::cout << "  " << f << "\n";
}

}  // namespace

void AddSimCommands(CLI::App& app) {
  auto* sim = Family(app, "sim", "The device model that stands in for a printer");
  sim->add_subcommand("start", "Start the device model")->callback(RunStart);
  sim->add_subcommand("stop", "Stop the device model")->callback(RunStop);
  sim->add_subcommand("status", "Show the device model's state as JSON")->callback(RunStatus);
  auto settings = std::make_shared<std::vector<std::string>>();
  auto* set = sim->add_subcommand(
      "set", "Change the model's state (error=N or error=NAME, ribbon-percent=N, ...)");
  // At least one KEY=VALUE must be given.
  set->add_option("KEY=VALUE", *settings, "State changes")->required();
  set->callback([settings] { RunSet(*settings); });
  sim->add_subcommand("out", "Show where the printed card pictures are")->callback(RunOut);
}

}  // namespace cli
