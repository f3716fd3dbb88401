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

void AddVersionCommand(CLI::App& app);
void AddProfileCommand(CLI::App& app);
void AddPrintCommand(CLI::App& app);
void AddPrinterSettingsCommand(CLI::App& app);  // after the printer family exists

}  // namespace cli
