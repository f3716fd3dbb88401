#include "printerapp/app_system.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/spooler/despooler.h"
#include "printerapp/app_paths.h"
#include "printerapp/card_driver.h"
#include "printerapp/card_printing.h"
#include "printerapp/login_settings.h"
#include "printerapp/spooler_device.h"
#include "printerapp/web_pages.h"

namespace printerapp {
namespace {

// How often the spooler's printer list is looked at for new printers.
constexpr int kPrinterScanSeconds = 5;

pappl_pr_driver_t kDrivers[] = {{kDriverName, kDriverDescription, nullptr, nullptr}};

pappl_loglevel_t LogLevel(const char* text) {
  const std::string level = text ? text : "";
  if (level == "debug") return PAPPL_LOGLEVEL_DEBUG;
  if (level == "info") return PAPPL_LOGLEVEL_INFO;
  if (level == "error") return PAPPL_LOGLEVEL_ERROR;
  return PAPPL_LOGLEVEL_WARN;
}

bool SaveState(pappl_system_t* system, void*) {
  return papplSystemSaveState(system, StateFile().c_str());
}

// Each printer's despooler stays while the application runs: a job is sent
// the moment it is queued, without a despooler process started for it.
// One that ended (killed with its keeper) is started again here.
void KeepDespoolers(pappl_system_t* system) {
  for (const std::string& name : OrvanePrinters()) {
    if (papplSystemFindPrinter(system, nullptr, 0, DeviceUri(name).c_str()))
      platform::spooler::StartStayingDespooler(name, static_cast<int>(::getpid()));
  }
}

bool ScanPrinters(pappl_system_t* system, void*) {
  AddMissingPrinters(system);
  KeepDespoolers(system);
  return true;
}

// A printer added while the application runs (`orvane install`, the web
// page) gets its pages and its waiting despooler at once.
void NewPrinter(pappl_printer_t* printer, void*) {
  AddPrinterPages(printer);
  platform::spooler::StartStayingDespooler(papplPrinterGetName(printer),
                                           static_cast<int>(::getpid()));
}

}  // namespace

void AddMissingPrinters(pappl_system_t* system) {
  for (const std::string& name : OrvanePrinters()) {
    if (papplSystemFindPrinter(system, nullptr, 0, DeviceUri(name).c_str())) continue;
    pappl_printer_t* printer =
        papplPrinterCreate(system, 0, name.c_str(), kDriverName,
                           "MFG:Orvane;MDL:Card Printer;CMD:ORVANE;", DeviceUri(name).c_str());
    if (!printer) {
      platform::log::Error(name, 0, "the printer application cannot add the printer");
      continue;
    }
    AddPrinterPages(printer);
    platform::log::Info(name, 0, "added to the printer application");
  }
}

pappl_system_t* CreateSystem(int num_options, cups_option_t* options, void*) {
  const char* port_text = cupsGetOption("server-port", num_options, options);
  const int port = port_text ? std::atoi(port_text) : kDefaultPort;
  if (port <= 0 || port > 65535) return nullptr;
  const auto login = LoginSettingsForStart(num_options, options);
  if (!login) return nullptr;
  const std::string dir = AppDirectory();
  const std::string log_file = dir + "/" + kProgramName + ".log";
  pappl_system_t* system = papplSystemCreate(
      PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE | PAPPL_SOPTIONS_WEB_LOG |
          PAPPL_SOPTIONS_WEB_SECURITY,
      "Orvane Printer Application", port, "_print,_universal", (dir + "/spool").c_str(),
      log_file.c_str(), LogLevel(cupsGetOption("log-level", num_options, options)),
      login->auth_service.empty() ? nullptr : login->auth_service.c_str(), false);
  if (!system) return nullptr;
  // Only this machine: the local socket for the sub-commands, loopback for
  // browsers and CUPS.
  papplSystemAddListeners(system, SocketPath().c_str());
  papplSystemAddListeners(system, "localhost");
  papplSystemSetPrinterDrivers(system, 1, kDrivers, nullptr, NewPrinter, CardDriver, nullptr);
  for (const char* format : {"application/pdf", "image/png", "image/jpeg"})
    papplSystemAddMIMEFilter(system, format, kCardFormat, PrintDocument, nullptr);
  papplSystemSetFooterHTML(system, "Orvane card printers");
  papplSystemSetSaveCallback(system, SaveState, nullptr);
  papplSystemLoadState(system, StateFile().c_str());
  // After the saved state, which holds PAPPL's own copy of the group.
  papplSystemSetAdminGroup(system,
                           login->admin_group.empty() ? nullptr : login->admin_group.c_str());
  // The pages are added outside the iteration: it holds the system's lock.
  std::vector<pappl_printer_t*> loaded;
  papplSystemIteratePrinters(
      system,
      [](pappl_printer_t* printer, void* list) {
        static_cast<std::vector<pappl_printer_t*>*>(list)->push_back(printer);
      },
      &loaded);
  for (pappl_printer_t* printer : loaded) AddPrinterPages(printer);
  AddMissingPrinters(system);
  KeepDespoolers(system);
  papplSystemAddTimerCallback(system, 0, kPrinterScanSeconds, ScanPrinters, nullptr);
  return system;
}

}  // namespace printerapp
