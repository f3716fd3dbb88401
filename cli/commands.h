// Each command family of the `orvane` program registers itself here. A
// command's callback returns the process exit status through ExitWith.
#pragma once

#include <CLI/CLI.hpp>

namespace cli {

// Thrown by command callbacks to end the program with a status after they
// have printed their own message.
struct Exit {
  int status;
};
[[noreturn]] inline void ExitWith(int status) { throw Exit{status}; }

// A command family ("printer", "data"): the one already registered, or a
// new one that requires a sub-command.
inline CLI::App* Family(CLI::App& app, const std::string& name, const std::string& description) {
  auto found = app.get_subcommands([&](CLI::App* sub) { return sub->get_name() == name; });
  if (!found.empty()) return found.front();
  auto* family = app.add_subcommand(name, description);
  family->require_subcommand(1);
  return family;
}

void AddVersionCommand(CLI::App& app);
void AddPrinterCommands(CLI::App& app);
void AddDataCommands(CLI::App& app);
void AddJobCommands(CLI::App& app);
void AddStatusCommand(CLI::App& app);
void AddProfileCommand(CLI::App& app);
void AddPrintCommand(CLI::App& app);
void AddInstallCommands(CLI::App& app);
void AddSimCommands(CLI::App& app);
void AddLogCommand(CLI::App& app);
void AddServeCommand(CLI::App& app);
void AddCleanCommand(CLI::App& app);
void AddCalibrationCommand(CLI::App& app);
void AddPrinterSettingsCommand(CLI::App& app);  // after the printer family exists

}  // namespace cli
