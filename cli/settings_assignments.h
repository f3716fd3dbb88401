// Settings fields given on the command line as NAME[.INDEX]=VALUE, for
// `orvane print --set` and `orvane printer set`: parsed up front, and after
// the driver's merge every value it did not take is reported with what the
// field accepts.
#pragma once

#include <string>
#include <vector>

#include "common/devmode/field_assign.h"
#include "common/devmode/settings_record.h"

namespace cli {

// The assignments in order; a text that names no field or holds a value of
// the wrong shape ends the command (status 2).
std::vector<devmode::FieldAssignment> ParseAssignments(const std::vector<std::string>& texts);

// Says of each assignment the merged record does not hold what the field
// accepts and what it stays ("ribbonType=9 refused: ribbonType accepts 0..5;
// it stays 1"). A field element given more than once counts with its last
// value, as it was written last. True when anything was refused.
bool ReportRefused(const std::vector<std::string>& texts,
                   const std::vector<devmode::FieldAssignment>& assignments,
                   const devmode::SettingsRecord& merged);

}  // namespace cli
