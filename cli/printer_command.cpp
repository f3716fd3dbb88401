// `orvane printer add|list|remove|default`: install and remove printers and
// choose the default one.
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/default_printer.h"
#include "cli/input_checks.h"
#include "cli/spooler_access.h"
#include "install/installer.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/spooler/admin.h"

namespace cli {
namespace {

struct AddOptions {
  std::string name, port, driver = install::kDriverName;
};

// A printer of the package's own driver is set up as `orvane install` sets
// one up (driver registered, card list, shipped profile), without taking
// the default or moving an existing printer.
void AddWithOwnDriver(const AddOptions& o) {
  if (PrinterExists(o.name)) Fail("a printer named " + Quoted(o.name) + " exists");
  install::InstallOptions options;
  options.printer_name = o.name;
  options.port = o.port;
  options.move_existing = false;
  std::string error;
  if (!install::InstallPrinter(install::PathsFromRunningProgram(), options, nullptr, &error))
    Fail("cannot add " + Quoted(o.name) + ": " + error);
}

// A printer of another installed driver, on a port with that driver's
// language monitor.
void AddWithDriver(const AddOptions& o) {
  auto monitor = platform::spooler::DriverMonitor(o.driver);
  if (!monitor) Fail("the driver " + Quoted(o.driver) + " is not installed");
  // A new port gets the driver's language monitor when it is registered, so
  // the printer's status values reach the programs.
  if (!monitor->empty() && !platform::spooler::FindMonitor(*monitor)) monitor->clear();
  bool new_port = !platform::spooler::FindPort(o.port);
  if (new_port && !platform::spooler::AddPort(o.port, *monitor))
    Fail("cannot add the port " + Quoted(o.port) + ": " + Reason(GetLastError()));
  if (const std::uint32_t error = AddPrinterOnPort(o.name, o.port, o.driver)) {
    if (new_port) platform::spooler::DeletePort(o.port);
    if (error == ERROR_PRINTER_ALREADY_EXISTS)
      Fail("a printer named " + Quoted(o.name) + " exists");
    Fail("cannot add " + Quoted(o.name) + ": " + Reason(error));
  }
}

void Add(AddOptions o) {
  o.port = AbsolutePort(o.port);
  if (std::string problem = PrinterNameProblem(o.name); !problem.empty()) Fail(problem, 2);
  if (std::string problem = PortProblem(o.port); !problem.empty()) Fail(problem, 2);
  RequireStore();
  if (o.driver == install::kDriverName)
    AddWithOwnDriver(o);
  else
    AddWithDriver(o);
  std::cout << "Added printer " << Quoted(o.name) << " on port " << o.port << "\n";
  if (DefaultPrinterName().empty()) MakeDefault(o.name);  // the first printer becomes the default
}

void List() {
  RequireStore();
  std::uint32_t error = 0;
  const auto printers = ListPrinters(&error);
  if (!printers) Fail("cannot list the printers: " + Reason(error));
  if (printers->empty()) {
    std::cout << "no printers\n";
    return;
  }
  for (const InstalledPrinter& p : *printers) {
    std::cout << Visible(p.name) << "\t" << Visible(p.port) << "\t" << p.driver << "\t" << p.jobs
              << (p.jobs == 1 ? " job" : " jobs") << (p.is_default ? "\tdefault" : "") << "\n";
  }
}

void Remove(const std::string& name) {
  const bool was_default = DefaultPrinterName() == name;
  {
    OpenedPrinter printer = OpenOrFail(name, Access::kAll);
    if (const std::uint32_t error = RemovePrinter(printer))
      Fail("cannot remove " + Quoted(name) + ": " + Reason(error));
  }
  std::cout << "Removed printer " << Quoted(name) << "\n";
  HandOnDefault(was_default);
}

// With a printer: makes it the default. Without: says which one it is.
void Default(const std::string& name) {
  RequireStore();
  if (name.empty()) {
    const std::string current = DefaultPrinterName();
    if (current.empty()) Fail("no default printer; choose one with --printer");
    std::cout << current << "\n";
    return;
  }
  OpenedPrinter printer = OpenOrFail(name, Access::kUse);  // says when there is no such printer
  MakeDefault(name);
}

}  // namespace

void AddPrinterCommands(CLI::App& app) {
  CLI::App* family = Family(app, "printer", "Installed printers");
  auto add_options = std::make_shared<AddOptions>();
  auto* add = family->add_subcommand("add", "Add a printer of an installed driver on a port");
  add->add_option("--printer", add_options->name, "Printer name")->required();
  add->add_option("--port", add_options->port,
                  "usb:/dev/usb/lp0, socket:HOST:PORT, file:PATH or sim:SOCKETPATH")
      ->required();
  add->add_option("--driver", add_options->driver, "Installed driver name")->capture_default_str();
  add->callback([add_options] { Add(*add_options); });

  family->add_subcommand("list", "List the installed printers")->callback(List);

  auto name = std::make_shared<std::string>();
  auto* remove = family->add_subcommand("remove", "Remove a printer and its jobs");
  remove->add_option("--printer", *name, "Printer name")->required();
  remove->callback([name] { Remove(*name); });

  auto chosen = std::make_shared<std::string>();
  auto* def = family->add_subcommand(
      "default", "Make a printer the default one (without --printer: show the default printer)");
  def->add_option("--printer", *chosen, "Printer name");
  def->callback([chosen] { Default(*chosen); });
}

}  // namespace cli
