// Starting the printer's status and maintenance programs: the status
// monitor, the toolbox with one of its functions, and programs configured in
// the registry. Every failure is silent to the user (logged only) and fails
// just that one start.
#pragma once

#include <optional>
#include <string>

#include "platform/base/types.h"

namespace launcher {

// Paths from the driver's directory must stay shorter than this.
inline constexpr std::size_t kMaxPath = 261;

enum ToolboxFunction : int {
  kClean = 0,
  kCleanPrompt = 1,
  kCalibrateSettings = 2,
  kCalibrateSensors = 3,
  kLowRibbon = 4,
};

// The function name passed after "-f"; nothing for an index not in the table.
std::optional<std::string> ToolboxFunctionName(int index);

// The printer's name from an open handle (level 5), shorter than kMaxPath.
std::optional<std::string> PrinterNameOfHandle(HANDLE printer);
// The directory of the printer driver's file, without its last separator.
std::optional<std::string> DriverDirectory(const std::string& printer);
// The printer's driver name.
std::optional<std::string> DriverName(const std::string& printer);

// The parameter texts: the printer name is quoted so that the program gets
// it back as one argument, whatever blanks or quotes it holds.
std::string StatusMonitorParameters(const std::string& printer);
std::string ToolboxParameters(const std::string& printer, const std::string& function);

bool StartStatusMonitor(void* window, const std::string& printer);
bool StartToolbox(void* window, const std::string& printer, int function);
// Selector 0 "CalibrateExe", 1 "DiagnosticExe", 2 "StatusMonExe". The
// program gets the printer name as its only argument.
bool StartConfiguredProgram(void* window, const std::string& printer, int selector);

}  // namespace launcher
