// The toolbox's view of a printer for `orvane status`: the ribbon left and
// when cleaning is due, read from the values the status report shows, the
// way the low-ribbon notice and the cleaning reminder read them (nothing is
// changed).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "cli/status_report.h"

namespace cli {

// "  Ribbon left: ..." and "  Cleaning: ..." lines.
std::string MaintenanceText(const StatusReport& report);
// Adds "RibbonPercent" and "Cleaning" ({"cards_since", "interval", "due",
// "reminder"}) to the status object.
void AddMaintenance(const StatusReport& report, nlohmann::json& object);

}  // namespace cli
