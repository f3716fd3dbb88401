// `orvane install` and `orvane uninstall`: a printer of the Orvane driver on a
// port, with everything it needs; `--port sim` (the default) is the device
// model in the state directory.
#include <iostream>
#include <map>
#include <optional>

#include "cli/commands.h"
#include "cli/install_setup.h"
#include "cli/printer_app.h"
#include "cli/sim_manager.h"
#include "install/driver_setup.h"
#include "install/installer.h"

namespace cli {
namespace {

struct InstallArgs {
  std::string printer = install::kDefaultPrinterName;
  std::string port = "sim";
  bool make_default = false;
  bool new_device = false;    // through the device installer and its co-installer
  std::optional<int> ribbon;  // a ribbon list position chosen on the command line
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
  // The profile utility applies the shipped profile once the printer exists.
  options.apply_profile = false;
  install::InstallReport report;
  const bool installed = a.new_device
                             ? install::InstallNewDevice(package, options, &report, &error)
                             : install::WriteDriverSetupValues(package, &error) &&
                                   install::InstallPrinter(package, options, &report, &error);
  if (!installed) {
    std::cerr << "orvane install: " << error << "\n";
    ExitWith(1);
  }
  std::cout << (report.printer_added ? "Installed" : "Already installed") << " printer \""
            << a.printer << "\" on port " << options.port
            << (report.made_default ? " (default printer)" : "") << "\n";
  if (report.printer_added || a.ribbon)
    SetUpInstalledPrinter(package, a.printer, a.new_device && report.printer_added, a.ribbon);
  // A running printer application serves the new printer at once.
  if (report.printer_added && PrinterAppRunning()) {
    if (AddToPrinterApp(package, a.printer, &error))
      std::cout << "The printer application serves it too.\n";
    else
      std::cerr << "orvane install: " << error << "; it picks the printer up within seconds\n";
  }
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
  inst->add_flag("--new-device", args->new_device,
                 "Install as a new device: the device installer runs the co-installer");
  const std::map<std::string, int> ribbons{{"K", 0},        {"K-premium", 1}, {"colored", 2},
                                           {"metallic", 3}, {"KO", 4},        {"BO", 5}};
  inst->add_option("--ribbon", args->ribbon,
                   "The installed ribbon, without asking: K, K-premium, "
                   "colored, metallic, KO or BO")
      ->transform(CLI::CheckedTransformer(ribbons, CLI::ignore_case));
  inst->callback([args] { RunInstall(*args); });

  auto printer = std::make_shared<std::string>();
  auto* uninst = app.add_subcommand("uninstall", "Remove a printer and its data");
  uninst->add_option("--printer", *printer, "Printer name")->required();
  uninst->callback([printer] { RunUninstall(*printer); });
}

}  // namespace cli
