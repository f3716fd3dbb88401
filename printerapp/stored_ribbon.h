// The ribbon of a spooler printer's stored settings, as its list position
// (ribbonType of the default record).
#pragma once

#include <optional>
#include <string>

namespace printerapp {

// Nothing when the printer or its settings cannot be read, or the value is
// not one of the ribbons.
std::optional<int> StoredRibbon(const std::string& printer);

}  // namespace printerapp
