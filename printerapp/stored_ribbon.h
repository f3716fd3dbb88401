// The ribbon of a spooler printer's stored settings, as its list position
// (ribbonType of the default record).
#pragma once

#include <pappl/pappl.h>

#include <optional>
#include <string>

namespace printerapp {

// Nothing when the printer or its settings cannot be read, or the value is
// not one of the ribbons.
std::optional<int> StoredRibbon(const std::string& printer);

// Sets the PAPPL printer's orvane-ribbon-default to its spooler printer's
// stored ribbon when they differ: the ribbon is changed through `orvane`,
// the toolbox and the ribbon page, all of which store it there.
void FollowStoredRibbon(pappl_printer_t* printer);

}  // namespace printerapp
