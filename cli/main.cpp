// The `orvane` command: install printers, print cards, read status.
#include "cli/commands.h"
#include "cli/messages.h"

int main(int argc, char** argv) {
  CLI::App app{"orvane: install Orvane card printers, print cards, read their status"};
  app.require_subcommand(1);
  cli::AddVersionCommand(app);
  cli::AddPrinterCommands(app);
  cli::AddDataCommands(app);
  cli::AddJobCommands(app);
  cli::AddStatusCommand(app);
  cli::AddProfileCommand(app);
  cli::AddPrintCommand(app);
  cli::AddInstallCommands(app);
  cli::AddSimCommands(app);
  cli::AddLogCommand(app);
  cli::AddServeCommand(app);
  cli::AddCleanCommand(app);
  cli::AddCalibrationCommand(app);
  // Adds to the printer family: keep after every family registration.
  cli::AddPrinterSettingsCommand(app);
  cli::SetCommandTree(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli::ReportParseError(app, e);
  } catch (const cli::Exit& e) {
    return e.status;
  }
  return 0;
}
