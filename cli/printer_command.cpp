// `orvane printer add|list|remove`: install and remove printers.
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/spooler_access.h"
#include "install/installer.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/spooler.h"

namespace cli {
namespace {

struct AddOptions {
  std::string name, port, driver = install::kDriverName;
};

// A printer of the package's own driver is set up as `orvane install` sets
// one up (driver registered, card list, shipped profile), without taking
// the default or moving an existing printer.
void AddWithOwnDriver(const AddOptions& o) {
  HANDLE existing = nullptr;
  if (OpenPrinterA(o.name.c_str(), &existing, nullptr)) {
    ClosePrinter(existing);
    Fail("a printer named \"" + o.name + "\" exists");
  }
  install::InstallOptions options;
  options.printer_name = o.name;
  options.port = o.port;
  options.move_existing = false;
  std::string error;
  if (!install::InstallPrinter(install::PathsFromRunningProgram(), options, nullptr, &error))
    Fail("cannot add \"" + o.name + "\": " + error);
}

void Add(const AddOptions& o) {
  RequireStore();
  if (platform::spooler::PortKind(o.port).empty())
    Fail("\"" + o.port +
         "\" is no port: use usb:DEVICE, socket:HOST:PORT, file:PATH or sim:SOCKET");
  if (o.driver == install::kDriverName) {
    AddWithOwnDriver(o);
    std::cout << "added " << o.name << " on " << o.port << "\n";
    return;
  }
  auto monitor = platform::spooler::DriverMonitor(o.driver);
  if (!monitor) Fail("the driver \"" + o.driver + "\" is not installed");
  // A new port gets the driver's language monitor when it is registered, so
  // the printer's status values reach the programs.
  if (!monitor->empty() && !platform::spooler::FindMonitor(*monitor)) monitor->clear();
  bool new_port = !platform::spooler::FindPort(o.port);
  if (new_port && !platform::spooler::AddPort(o.port, *monitor))
    Fail("cannot add the port \"" + o.port + "\": " + platform::ErrorText(GetLastError()));
  platform::WString name = platform::ToWide(o.name), port = platform::ToWide(o.port),
                    driver = platform::ToWide(o.driver);
  PRINTER_INFO_2W info{};
  info.pPrinterName = name.data();
  info.pPortName = port.data();
  info.pDriverName = driver.data();
  info.pDatatype = const_cast<WCHAR*>(u"RAW");
  info.Attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
  if (!printer) {
    DWORD error = GetLastError();
    if (new_port) platform::spooler::DeletePort(o.port);
    if (error == ERROR_PRINTER_ALREADY_EXISTS) Fail("a printer named \"" + o.name + "\" exists");
    Fail("cannot add \"" + o.name + "\": " + platform::ErrorText(error));
  }
  ClosePrinter(printer);
  WCHAR probe[2];
  DWORD size = 2;
  if (!GetDefaultPrinterW(probe, &size) && GetLastError() == ERROR_FILE_NOT_FOUND)
    SetDefaultPrinterW(name.c_str());  // the first printer becomes the default
  std::cout << "added " << o.name << " on " << o.port << "\n";
}

void List() {
  RequireStore();
  DWORD needed = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count))
    Fail("cannot list the printers: " + std::string(platform::ErrorText(GetLastError())));
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    const PRINTER_INFO_2A& p = printers[i];
    std::cout << p.pPrinterName << "\t" << p.pPortName << "\t" << p.pDriverName << "\t" << p.cJobs
              << (p.cJobs == 1 ? " job" : " jobs")
              << (p.Attributes & PRINTER_ATTRIBUTE_DEFAULT ? "\tdefault" : "") << "\n";
  }
}

void Remove(const std::string& name) {
  OpenedPrinter printer(name, PRINTER_ALL_ACCESS);
  if (!DeletePrinter(printer.get()))
    Fail("cannot remove \"" + name + "\": " + platform::ErrorText(GetLastError()));
  std::cout << "removed " << name << "\n";
}

}  // namespace

void AddPrinterCommands(CLI::App& app) {
  CLI::App* family = Family(app, "printer", "Installed printers");
  auto add_options = std::make_shared<AddOptions>();
  auto* add = family->add_subcommand("add", "Install a printer on a port");
  add->add_option("name", add_options->name, "Printer name")->required();
  add->add_option("--port", add_options->port,
                  "usb:/dev/usb/lp0, socket:HOST:PORT, file:PATH or sim:SOCKETPATH")
      ->required();
  add->add_option("--driver", add_options->driver, "Installed driver name")->capture_default_str();
  add->callback([add_options] { Add(*add_options); });

  family->add_subcommand("list", "List the installed printers")->callback(List);

  auto name = std::make_shared<std::string>();
  auto* remove = family->add_subcommand("remove", "Remove a printer and its jobs");
  remove->add_option("name", *name, "Printer name")->required();
  remove->callback([name] { Remove(*name); });
}

}  // namespace cli
