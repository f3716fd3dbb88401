// `orvane clean [--printer NAME]`: queues the printer's cleaning command as
// the Clean Printer dialog does; the printer runs it after the jobs already
// queued. The cleaning counts start again, and the reminder stays on or off
// as it was.
#include <iostream>

#include "cli/commands.h"
#include "cli/spooler_access.h"
#include "common/printer/printer.h"
#include "platform/base/last_error.h"
#include "toolbox/cleaning.h"

namespace cli {
namespace {

void RunClean(const std::string& name) {
  RequireStore();
  const std::string printer_name = PrinterOrDefault(name);
  OpenOrFail(printer_name, Access::kUse);
  toolbox::ToolboxProfile profile;
  CPrinter printer(printer_name);
  toolbox::CCleaning cleaning(printer, profile);
  toolbox::ResetCleaningState(profile, printer_name,
                              cleaning.CleanRemind() != toolbox::kRemindNever);
  if (!cleaning.SendCleanCommand()) {
    std::cerr << "orvane clean: cannot queue the cleaning command for \"" << printer_name
              << "\": " << Reason(GetLastError()) << "\n";
    ExitWith(1);
  }
  std::cout << "Cleaning queued for \"" << printer_name
            << "\": it runs after the jobs already queued. Put the cleaning card into the single "
               "feed slot.\n";
}

}  // namespace

void AddCleanCommand(CLI::App& app) {
  auto printer = std::make_shared<std::string>();
  auto* cmd = app.add_subcommand("clean", "Clean the printer with a cleaning card");
  cmd->add_option("--printer", *printer, "Printer name (default: the default printer)");
  cmd->callback([printer] { RunClean(*printer); });
}

}  // namespace cli
