// `orvane install` and `orvane uninstall`: a printer of the Orvane driver on a
// port, with everything it needs; `--port sim` (the default) is the device
// model in the state directory.
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/default_printer.h"
#include "cli/input_checks.h"
#include "cli/install_setup.h"
#include "cli/messages.h"
#include "cli/print_followup.h"
#include "cli/printer_app.h"
#include "cli/sim_manager.h"
#include "cli/spooler_access.h"
#include "common/printer/printer.h"
#include "install/driver_setup.h"
#include "install/install_lock.h"
#include "install/installer.h"
#include "install/order_url.h"
#include "platform/base/text.h"
#include "platform/store/database.h"

namespace cli {
namespace {

struct InstallArgs {
  std::string printer = install::kDefaultPrinterName;
  std::string port = "sim";
  bool make_default = false;
  bool port_given = false;    // --port was on the command line
  bool new_device = false;    // through the device installer and its co-installer
  std::optional<int> ribbon;  // a ribbon list position chosen on the command line
  std::string order_url;      // where E-Order buys supplies; empty: left as it is
};

// A store that could not be written (a full disk) is the likely cause: say
// where, and that nothing was lost.
[[noreturn]] void Failed(const char* command, const std::string& error) {
  std::cerr << "orvane " << command << ": " << error << "\n";
  if (const std::string problem = platform::store::Problem(); !problem.empty())
    std::cerr << "orvane " << command << ": " << problem << "\n";
  ExitWith(1);
}

[[noreturn]] void InstallFailed(const std::string& error) { Failed("install", error); }

// What the run did to the printer, in one sentence.
std::string Outcome(const InstallArgs& a, const install::InstallReport& report) {
  const std::string printer = "printer \"" + a.printer + "\"";
  if (report.printer_added) return "Installed " + printer + " on port " + report.port;
  if (!report.moved_from.empty())
    return "Moved " + printer + " from port " + report.moved_from + " to port " + report.port;
  if (report.setup_pending) return "Finished installing " + printer + " on port " + report.port;
  // A --ribbon, --default or --order-url given again still has its effect,
  // said below or beside.
  const bool changed = a.ribbon || report.made_default || !a.order_url.empty();
  return "Already installed " + printer + " on port " + report.port +
         (changed ? "" : "; nothing changed");
}

// The co-installer sets up the first printer of the driver the spooler
// lists, whichever the device was: with another printer first it would put
// the shipped profile over that printer's settings and leave this one as it
// is. Empty when --new-device sets up this printer.
std::string NewDeviceProblem(const std::string& printer) {
  std::vector<std::string> printers;  // last listed first
  CPrinter("").EnumPrinterNames(install::kDriverName, printers);
  if (printers.empty() || printers.back() == printer) return {};
  return "--new-device would set up \"" + printers.back() +
         "\", the driver's first printer, not \"" + printer + "\": install \"" + printer +
         "\" without --new-device";
}

void RunInstall(const InstallArgs& a) {
  const install::PackagePaths package = install::PathsFromRunningProgram();
  // The whole run, the set-up included, is one install at a time.
  install::InstallLock lock;
  if (!lock.held()) InstallFailed(lock.error());
  install::InstallOptions options;
  options.printer_name = a.printer;
  options.make_default = a.make_default;
  options.port = a.port == "sim" ? DefaultSimPort() : AbsolutePort(a.port);
  if (std::string problem = PrinterNameProblem(a.printer); !problem.empty()) Fail(problem, 2);
  if (std::string problem = PortProblem(options.port); !problem.empty()) Fail(problem, 2);
  if (a.new_device) {
    if (std::string problem = NewDeviceProblem(a.printer); !problem.empty()) Fail(problem, 2);
  }
  // Without --port an existing printer stays where it is.
  options.move_existing = a.port_given;
  std::string error;
  // The device model is started only for a printer that is or will be on
  // it: without --port an installed printer keeps its own port.
  const std::string existing_port = PortOfPrinter(platform::ToWide(a.printer));
  const std::string& used_port =
      a.port_given || existing_port.empty() ? options.port : existing_port;
  if (IsDefaultSimPort(used_port) && !StartSim(package, DefaultSimPaths(), &error))
    InstallFailed(error);
  if (!a.order_url.empty() && !install::WriteOrderUrl(a.order_url, &error)) InstallFailed(error);
  // The profile utility applies the shipped profile once the printer exists.
  options.apply_profile = false;
  install::InstallReport report;
  const bool installed = a.new_device
                             ? install::InstallNewDevice(package, options, &report, &error)
                             : install::WriteDriverSetupValues(package, &error) &&
                                   install::InstallPrinter(package, options, &report, &error);
  if (!installed) InstallFailed(error);
  std::cout << Outcome(a, report) << (report.made_default ? " (default printer)" : "") << "\n";
  if (!a.order_url.empty()) std::cout << "E-Order opens " << a.order_url << "\n";
  if (!report.setup_pending && !a.ribbon) return;
  const bool utility_ran = a.new_device && report.setup_pending;
  if (!SetUpInstalledPrinter(package, a.printer, utility_ran, a.ribbon) ||
      !install::FinishSetUp(a.printer, &error))
    InstallFailed("the printer's set-up did not finish" +
                  (error.empty() ? std::string() : ": " + error) +
                  "; run the same command again to finish it");
  // A running printer application serves the new printer at once.
  if (report.printer_added && PrinterAppRunning()) {
    if (AddToPrinterApp(package, a.printer, &error))
      std::cout << "The printer application serves it too.\n";
    else
      std::cerr << "orvane install: " << error << "; it picks the printer up within seconds\n";
  }
}

void RunUninstall(const std::string& printer) {
  OpenOrFail(printer, Access::kUse);  // says when there is no such printer
  const bool was_default = DefaultPrinterName() == printer;
  std::string error;
  if (!install::UninstallPrinter(printer, &error)) Failed("uninstall", error);
  std::cout << "Removed printer \"" << printer << "\"\n";
  HandOnDefault(was_default);
}

}  // namespace

void AddInstallCommands(CLI::App& app) {
  auto args = std::make_shared<InstallArgs>();
  auto* inst = app.add_subcommand("install", "Install the Orvane driver and a printer");
  inst->add_option("--printer", args->printer, "Printer name")->capture_default_str();
  auto* port =
      inst->add_option("--port", args->port,
                       "sim (the device model), usb:/dev/usb/lpN, socket:HOST:PORT or file:PATH")
          ->capture_default_str();
  inst->add_flag("--default", args->make_default, "Make it the default printer");
  inst->add_option("--order-url", args->order_url,
                   "Where the low-ribbon notice's E-Order button orders ribbons: an http or "
                   "https address, to which the ribbon's part number is added");
  inst->add_flag("--new-device", args->new_device,
                 "Install as a new device: the device installer runs the co-installer");
  const std::map<std::string, int> ribbons{{"K", 0},        {"K-premium", 1}, {"colored", 2},
                                           {"metallic", 3}, {"KO", 4},        {"BO", 5}};
  inst->add_option("--ribbon", args->ribbon,
                   "The installed ribbon, without asking: K, K-premium, "
                   "colored, metallic, KO or BO")
      ->transform(CLI::CheckedTransformer(ribbons, CLI::ignore_case));
  inst->callback([args, port] {
    args->port_given = port->count() > 0;
    RunInstall(*args);
  });

  auto printer = std::make_shared<std::string>();
  auto* uninst = app.add_subcommand("uninstall", "Remove a printer and its data");
  uninst->add_option("--printer", *printer, "Printer name")->required();
  uninst->callback([printer] { RunUninstall(*printer); });
}

}  // namespace cli
