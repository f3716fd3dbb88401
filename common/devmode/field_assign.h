// Setting one field of a settings record by name, as a command line does:
// "ribbonType=4", "resinHeatFront.2=95", "overlayAreasFront.0=100,0,200,1200",
// "jobOptions=0x20000510". The value is written into an incoming record
// as it stands; the merge then decides whether it is taken, and
// AssignmentHeld/DescribeAccepted let the caller report a refused value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/devmode/settings_fields.h"
#include "common/devmode/settings_record.h"

namespace devmode {

struct FieldAssignment {
  const FieldDef* field = nullptr;
  std::size_t index = 0;             // element within the named field
  std::vector<std::int64_t> values;  // one per slot of the element (four for a rect)
  std::u16string text;               // text fields
};

// Parses "NAME[.INDEX]=VALUE". On failure returns nullopt and says why.
std::optional<FieldAssignment> ParseAssignment(std::string_view text, std::string* error);

// Writes the value as it stands; a public field also gets its dmFields bit.
void ApplyAssignment(SettingsRecord& record, const FieldAssignment& a);

// Whether `record` holds the assigned value (after a merge: whether it was taken).
bool AssignmentHeld(const SettingsRecord& record, const FieldAssignment& a);

// The element's current value as text ("4", "-15", "100,0,200,1200", "0x20000410").
std::string FormatField(const SettingsRecord& record, const FieldDef& f, std::size_t index);

// What the field accepts, for an error message ("0..5", "-256..256 or 511").
std::string DescribeAccepted(const FieldDef& f, std::size_t index);

}  // namespace devmode
