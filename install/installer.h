// Installs the Orvane driver and printers: what the host's printer wizard and
// device installer do, in one place for the `orvane` command and the tests.
// Every step checks what is there already, so running it again changes
// nothing that is right.
#pragma once

#include <string>

#include "install/package_paths.h"

namespace install {

inline constexpr char kDriverName[] = "Orvane Card Printer";
inline constexpr char kMonitorName[] = "Orvane Language Monitor";
inline constexpr char kDefaultPrinterName[] = "Orvane";

// Files of the package, by their names in the lib and data folders.
inline constexpr char kRenderDriverFile[] = "libOvqNTdu.so";
inline constexpr char kLanguageMonitorFile[] = "libOvqNTL.so";
inline constexpr char kUiModuleFile[] = "libOvqNTui.so";
inline constexpr char kProfileFile[] = "Orvane.prf";
inline constexpr char kHelpFile[] = "orvane-help.html";

struct InstallOptions {
  std::string printer_name = kDefaultPrinterName;
  std::string port;  // a port name ("usb:/dev/usb/lp0", "socket:HOST:9100", ...)
  // An existing printer on another port moves to `port`; otherwise it keeps
  // its own and `port` is only the new printer's.
  bool move_existing = true;
  bool make_default = false;
  bool apply_profile = true;  // restore the shipped profile onto a new printer
};

// What an install did, for the command to report.
struct InstallReport {
  bool driver_changed = false;
  bool port_added = false;
  bool printer_added = false;
  bool made_default = false;
  // The printer's set-up (profile, ribbon) is still to be done: it was just
  // added, or an earlier install stopped before finishing it.
  bool setup_pending = false;
  std::string port;        // the port the printer is on now
  std::string moved_from;  // the port it was moved from, when it was
};

// Registers the language monitor (with its value vocabulary) and the driver,
// pointing at the package's files. False with a message when a file is
// missing or the spooler refuses.
bool RegisterDriver(const PackagePaths& paths, std::string* error, bool* changed = nullptr);

// Registers the driver, the port and the printer, writes the card list and,
// for a new printer, applies the shipped profile. The printer becomes the
// default when asked or when it is the only printer. A new printer is added
// whole or not at all. One whose set-up is left to the profile utility
// (apply_profile false) is marked pending until FinishSetUp, so a run that
// was stopped half-way is finished by the next.
bool InstallPrinter(const PackagePaths& paths, const InstallOptions& options, InstallReport* report,
                    std::string* error);

// Clears the pending mark once the printer's set-up is done.
bool FinishSetUp(const std::string& printer_name, std::string* error);

// Removes the printer and its data (never another printer's). The port goes
// too when no other printer uses it.
bool UninstallPrinter(const std::string& printer_name, std::string* error);

}  // namespace install
