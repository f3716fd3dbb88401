// Runs the profile utility for one printer of the driver: the program and
// the profile come from the driver's registry key, the printer name and the
// profile path go on its command line, and the caller waits for it a while.
#pragma once

#include <string>

#include "platform/base/types.h"

namespace coinstall {

// The longest the installer's thread waits for the utility.
inline constexpr DWORD kUtilityWaitMs = 60000;

// The utility's parameter text: -pt, then the profile path and the printer
// name, each quoted so that the utility gets each back as one argument
// whatever quotes or blanks it holds.
std::string ProfileUtilityParameters(const std::string& profile, const std::string& printer);

// Reads "ProfileUtility" and "ProfileFile" under the driver's key, starts the
// utility and waits for it to end, at most kUtilityWaitMs on the platform
// clock. Every failure is quiet (logged only): installation goes on.
// True when the utility was started.
bool RunProfileUtility(const std::string& driver_name, const std::string& printer_name);

}  // namespace coinstall
