// The printer's answers to the query commands, in the protocol's form: a
// prefix ending in a colon, then fields each followed by a comma.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/mag_decoder.h"
#include "sim/printer_state.h"

namespace sim {

struct Status;

inline constexpr const char* kFirmwareVersion = "2.1.4";

// The answer to "Nr", "NR", "NM", "NV", "NL", "N0", "NE", "Ne", "NF" or "Nf";
// none for any other name.
std::optional<std::string> QueryAnswer(const std::string& name, const PrinterState& state,
                                       const Status& status,
                                       const std::vector<DecodedTrack>& last_tracks);

// The IEEE 1284 device identification text.
std::string DeviceIdText(const PrinterState& state);

}  // namespace sim
