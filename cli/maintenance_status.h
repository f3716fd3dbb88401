// The toolbox's view of a printer for `orvane status`: the ribbon left and
// when cleaning is due, read the way the low-ribbon notice and the cleaning
// reminder read them (nothing is changed).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace cli {

// Prints "  Ribbon left: ..." and "  Cleaning: ..." lines, or with json adds
// "RibbonPercent" and "Cleaning" ({"cards_since", "interval", "due",
// "reminder"}) to the object.
void ShowMaintenance(const std::string& printer_name, bool json, nlohmann::json& object);

}  // namespace cli
