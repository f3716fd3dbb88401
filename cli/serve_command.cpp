// `orvane serve [--port N]` starts the printer application in the background:
// every installed printer becomes an IPP printer at
// ipp://localhost:N/ipp/print/NAME, with web pages at http://localhost:N/.
// `orvane serve --stop` ends it.
#include <iostream>

#include "cli/commands.h"
#include "cli/printer_app.h"

namespace cli {
namespace {

struct ServeArgs {
  int port = kPrinterAppPort;
  bool stop = false;
};

void Serve(const ServeArgs& a) {
  const install::PackagePaths package = install::PathsFromRunningProgram();
  std::string error;
  if (a.stop) {
    if (!PrinterAppRunning()) {
      std::cout << "The printer application is not running.\n";
      return;
    }
    if (!StopPrinterApp(package, &error)) {
      std::cerr << "orvane serve: cannot stop the printer application: " << error << "\n";
      ExitWith(1);
    }
    std::cout << "The printer application has stopped.\n";
    return;
  }
  if (PrinterAppRunning()) {
    std::cout << "The printer application is already running.\n";
    return;
  }
  if (!StartPrinterApp(package, a.port, &error)) {
    std::cerr << "orvane serve: cannot start the printer application: " << error << "\n";
    ExitWith(1);
  }
  std::cout << "The printer application is running: http://localhost:" << a.port
            << "/ (printers at ipp://localhost:" << a.port << "/ipp/print/NAME)\n";
}

}  // namespace

void AddServeCommand(CLI::App& app) {
  auto args = std::make_shared<ServeArgs>();
  auto* cmd = app.add_subcommand("serve", "Run the IPP printer application in the background");
  cmd->add_option("--port", args->port, "Port on localhost")
      ->check(CLI::Range(1, 65535))
      ->capture_default_str();
  cmd->add_flag("--stop", args->stop, "Stop the running printer application");
  cmd->callback([args] { Serve(*args); });
}

}  // namespace cli
