// A text value from the registry, as the package's programs read their
// configuration: a value of any type other than REG_SZ counts as missing, so
// a mistyped entry never becomes a path to run.
#pragma once

#include <optional>
#include <string>

namespace orvane {

// The driver's key (followed by the driver name) with the profile utility
// and the profile shipped with the driver, as the driver's installation
// writes them.
inline constexpr char kDriversKey[] = "SOFTWARE\\Talvik\\Drivers\\";
inline constexpr char kProfileUtilityValue[] = "ProfileUtility";
inline constexpr char kProfileFileValue[] = "ProfileFile";
// Programs configured per driver (or for diagnostics) for the settings pages.
inline constexpr char kProgramsKey[] = "Software\\Talvik\\Printing System Config";

// HKEY_LOCAL_MACHINE\<key>, value `name`, opened for reading only. Nothing
// when the key or value is missing, of another type, or longer than
// max_bytes (with its terminator).
std::optional<std::string> ReadMachineText(const std::string& key, const std::string& name,
                                           std::size_t max_bytes = 4096);

}  // namespace orvane
