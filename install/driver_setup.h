// The driver's installation as the host's would do it: the driver's
// registry key names the profile utility and the profile, and once a printer
// is added the co-installer library sets it up, through its vendor-setup
// entry (the add-printer path) or through the device installer's sequence
// (the plug-and-play path). Either way the printer ends up with the profile
// applied, its ribbon chosen or detected, and the profile written back.
#pragma once

#include <string>

#include "install/installer.h"
#include "install/package_paths.h"

namespace install {

inline constexpr char kProfileUtilityProgram[] = "OvqNTu";
inline constexpr char kCoInstallerFile[] = "libOvrcoi.so";

// The profile the utility applies and rewrites: a copy of the shipped one in
// the state directory (made on first use), so the package's files are never
// written to.
std::string StateProfilePath();

// Writes "ProfileUtility" and "ProfileFile" under the driver's key.
bool WriteDriverSetupValues(const PackagePaths& paths, std::string* error);

// Calls the co-installer library's VendorSetup with the printer's name and
// returns when the profile utility has ended (or its wait ran out).
bool RunVendorSetup(const PackagePaths& paths, const std::string& printer, std::string* error);

// The device installer's sequence for a new device using the driver: the
// driver is selected, the class installer installs the printer, and the
// co-installer runs before and, when it asks to, after each step.
bool InstallNewDevice(const PackagePaths& paths, const InstallOptions& options,
                      InstallReport* report, std::string* error);

}  // namespace install
