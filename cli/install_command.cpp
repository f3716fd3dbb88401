// `orvane install` and `orvane uninstall`: a printer of the Orvane driver on a
// port, with everything it needs; `--port sim` (the default) is the device
// model in the state directory.
#include <iostream>

#include "cli/commands.h"
#include "cli/sim_manager.h"
#include "install/installer.h"

namespace cli {
namespace {

struct InstallArgs {
  std::string printer = install::kDefaultPrinterName;
  std::string port = "sim";
  bool make_default = false;
};

void RunInstall(const InstallArgs& a) {
  const install::PackagePaths package = install::PathsFromRunningProgram();
  install::InstallOptions options;
  options.printer_name = a.printer;
  options.make_default = a.make_default;
  options.port = a.port == "sim" ? DefaultSimPort() : a.port;
  std::string error;
  if (IsDefaultSimPort(options.port) && !StartSim(package, DefaultSimPaths(), &error)) {
    std::cerr << "orvane install: " << error << "\n";
    ExitWith(1);
  }
  install::InstallReport report;
  if (!install::InstallPrinter(package, options, &report, &error)) {
    std::cerr << "orvane install: " << error << "\n";
    ExitWith(1);
  }
  std::cout << (report.printer_added ? "Installed" : "Already installed") << " printer \""
            << a.printer << "\" on port " << options.port
            << (report.made_default ? " (default printer)" : "") << "\n";
}

void RunUninstall(const std::string& printer) {
  std::string error;
  if (!install::UninstallPrinter(printer, &error)) {
    std::cerr << "orvane uninstall: " << error << "\n";
    ExitWith(1);
  }
  std::cout << "Removed printer \"" << printer << "\"\n";
}

}  // namespace

void AddInstallCommands(CLI::App& app) {
  auto args = std::make_shared<InstallArgs>();
  auto* inst = app.add_subcommand("install", "Install the Orvane driver and a printer");
  inst->add_option("--printer", args->printer, "Printer name")->capture_default_str();
  inst->add_option("--port", args->port,
                   "sim (the device model), usb:/dev/usb/lpN, socket:HOST:PORT or file:PATH")
      ->capture_default_str();
  inst->add_flag("--default", args->make_default, "Make it the default printer");
  inst->callback([args] { RunInstall(*args); });

  auto printer = std::make_shared<std::string>();
  auto* uninst = app.add_subcommand("uninstall", "Remove a printer and its data");
  uninst->add_option("--printer", *printer, "Printer name")->required();
  uninst->callback([printer] { RunUninstall(*printer); });
}

}  // namespace cli
