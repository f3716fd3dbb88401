// Administrative calls: what the host spooler's own tools do when a printer is
// installed. The installer, the `orvane` command and tests use them to
// register language monitors and ports before adding drivers and printers
// (AddPrinterDriverW, AddPrinterW and SetDefaultPrinterW in spooler.h).
//
// Every call returns false (or an empty result) on failure with the last
// error set: ERROR_INVALID_PARAMETER for an empty or oversized name,
// ERROR_ALREADY_EXISTS for a second add, ERROR_FILE_NOT_FOUND for an unknown
// name, ERROR_UNKNOWN_PORT for a port name of no known kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace platform::spooler {

// A language monitor: the library that exports InitializePrintMonitor, and
// the printer-data value names it answers (compared without case; a read of
// "Name/parameter" matches "Name").
struct MonitorRecord {
  std::string name;
  std::string library_path;
  std::vector<std::string> vocabulary;
};

// A port. The name is the port name "usb:/dev/usb/lp0", "socket:HOST:PORT",
// "file:PATH" or "sim:SOCKETPATH"; its kind is the text before the first
// colon. The language monitor may be empty: jobs then go straight to the
// port monitor.
struct PortRecord {
  std::string name;
  std::string monitor;
};

bool AddMonitor(const std::string& name, const std::string& library_path,
                const std::vector<std::string>& vocabulary);
bool DeleteMonitor(const std::string& name);
std::vector<MonitorRecord> EnumMonitors();
std::optional<MonitorRecord> FindMonitor(const std::string& name);

// The monitor, when not empty, must have been added first.
bool AddPort(const std::string& port_name, const std::string& monitor_name);
// Fails with ERROR_BUSY while a printer uses the port.
bool DeletePort(const std::string& port_name);
std::vector<PortRecord> EnumPorts();
std::optional<PortRecord> FindPort(const std::string& port_name);

// The language monitor a driver names ("" for none); nullopt with
// ERROR_UNKNOWN_PRINTER_DRIVER for a driver that is not installed.
std::optional<std::string> DriverMonitor(const std::string& driver_name);

// "usb", "socket", "file" or "sim"; empty when the name has no known kind.
std::string PortKind(std::string_view port_name);

// The printer's settings-change counter. SetPrinterW/A levels 2 and 8 bump
// it; a program that keeps settings watches it to learn of changes made by
// other processes (the settings-change broadcast). nullopt for an unknown
// printer.
std::optional<std::uint64_t> SettingsChangeCount(const std::string& printer_name);

// The despooler program started by EndDocPrinter for a queued job:
// $ORVANE_SPOOL_WORKER when set (the value "none" starts nothing, so jobs
// stay queued until `orvane spool-worker` runs), else the `orvane` program
// installed beside this library (../bin/orvane).
std::string SpoolWorkerProgram();

}  // namespace platform::spooler
