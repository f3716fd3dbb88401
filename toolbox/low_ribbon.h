// When the low-ribbon notice is due, and the ordering address of E-Order.
//
// The notice is shown once at 10 percent and once at each even percentage
// below; the percentage last announced is kept in the profile entry
// "LowRibbon" of the printer's section.
#pragma once

#include <optional>
#include <string>

#include "toolbox/ribbon_info.h"
#include "toolbox/toolbox_profile.h"

namespace toolbox {

inline constexpr char kLowRibbon[] = "LowRibbon";

// True when the notice is to be shown; the percentage is then stored as
// the one last announced.
bool IsLowRibbonDue(CRibbonInfo& ribbon, ToolboxProfile& profile);
// The same answer without storing anything.
bool LowRibbonWouldBeDue(CRibbonInfo& ribbon, const ToolboxProfile& profile);

// The ordering address: the configured beginning followed by the part
// number the printer reported, percent-encoded so that it stays one piece
// of the address. None unless the result is an http or https address.
std::optional<std::string> EOrderAddress(const std::string& address_start,
                                         const std::string& part_number);

// The configured beginning of the ordering address (HKEY_LOCAL_MACHINE,
// key string 46, value string 45); none when the key or value is missing.
std::optional<std::string> ConfiguredOrderAddress();

}  // namespace toolbox
