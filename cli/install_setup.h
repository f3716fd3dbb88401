// Setting up a printer once it is installed: the profile is applied, the
// ribbon chosen (by --ribbon, in the profile utility's dialog, or detected
// from the printer where there is no display) and the profile written back.
#pragma once

#include <optional>
#include <string>

#include "install/package_paths.h"

namespace cli {

// With `ribbon` (a list position) the choice is made here without asking;
// otherwise, unless the device installer's co-installer did it already, the
// co-installer's vendor setup runs the profile utility. Prints the ribbon
// the printer ends with. False when the set-up could not run (said on stderr).
bool SetUpInstalledPrinter(const install::PackagePaths& package, const std::string& printer,
                           bool utility_ran, std::optional<int> ribbon);

}  // namespace cli
