/*
 * Maps value names to ids by scanning a fixed table in order. IdForValueName first cuts the name
 * to 255 characters, then to the text before the first slash. It compares the rest letter by
 * letter after lowering ASCII capitals. The table ends in an empty kNoValue entry that ValueNames
 * leaves out, so an unmatched name falls through to kNoValue. The narrow overload widens its text
 * and takes the same path.
 */
#include "common/values/values.h"

#include <array>

namespace common::values {
namespace {

// Entries follow id order; kCancelId, kStatusId and kPrintJobId have no entry, so no name yields
// them.
constexpr std::array<ValueName, 26> kNames{{
    {"CardCount", kCardCountId},
    {"ConfigInfo", kConfigInfoId},
    {"RibbonInfo", kRibbonInfoId},
    {"Password", kPasswordId},
    {"DisablePassword", kDisablePasswordId},
    {"EnablePassword", kEnablePasswordId},
    {"SetAdminPassword", kSetAdminPasswordId},
    {"SetUserPassword", kSetUserPasswordId},
    {"SecurityInfo", kSecurityInfoId},
    {"EnableOemSupplies", kEnableOemSuppliesId},
    {"SerialNumber", kSerialNumberId},
    {"CurrentSettings", kCurrentSettingsId},
    {"DefaultSettings", kDefaultSettingsId},
    {"InitializeSettings", kInitializeSettingsId},
    {"HopperSelect", kHopperSelectId},
    {"MoveTo", kMoveToId},
    {"StationStatus", kStationStatusId},
    {"LCDInfo", kLcdInfoId},
    {"SimulateButtonPress", kSimulateButtonPressId},
    {"ReadMagStrip", kReadMagStripId},
    {"ReadMagStripEx", kReadMagStripExId},
    {"MagData", kMagDataId},
    {"UtilityCommand", kUtilityCommandId},
    {"VersionInfo", kVersionInfoId},
    {"StatusInfo", kStatusInfoId},
    {"", kNoValue},
}};

constexpr std::size_t kMaxNameLength = 255;

// Only A–Z are lowered, by adding 32: 'A' (65) becomes 'a' (97). Every other character compares
// exactly.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

}  // namespace

// first(size - 1) drops the closing empty entry.
std::span<const ValueName> ValueNames() { return std::span(kNames).first(kNames.size() - 1); }

ValueId IdForValueName(platform::WStringView name) {
  // Cutting first means a slash beyond the 255th character is never found.
  name = name.substr(0, kMaxNameLength);
  name = name.substr(0, name.find(u'/'));
  for (const ValueName& v : ValueNames()) {
    // Differing lengths are skipped before any characters are compared.
    if (v.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      // Each table char is widened on its own, so a match is only possible for ASCII table names.
      same = Lower(name[i]) == Lower(static_cast<char16_t>(v.name[i]));
    }
    if (same) return v.id;
  }
  return kNoValue;
}

// Converts the narrow text to wide and looks it up the same way.
ValueId IdForValueName(std::string_view name) { return IdForValueName(platform::ToWide(name)); }

}  // namespace common::values
