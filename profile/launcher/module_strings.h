// The settings library's string resources, by number, and what the numbered program
// names stand for on this host.
#pragma once

#include <optional>
#include <string>

#include "platform/base/types.h"

namespace launcher {

// The settings library's texts: ribbon names 1248 to 1253, colour matching
// 1328 to 1330, resin dither 1344 and 1345, ribbon detection 1690, 1691, 4009.
inline constexpr UINT kRibbonNameStrings = 1248;
inline constexpr UINT kColorMatchingStrings = 1328;
inline constexpr UINT kResinDitherStrings = 1344;
inline constexpr UINT kRibbonUpdatedString = 1690;
inline constexpr UINT kRibbonCorrectString = 1691;
inline constexpr UINT kRibbonUnavailableString = 4009;
inline constexpr UINT kToolboxProgramString = 1615;        // "OvqTbo.exe"
inline constexpr UINT kStatusMonitorProgramString = 1616;  // "OvqMon.exe"

// The text of a string resource cut to max_chars - 1 characters, as a
// buffer of max_chars would take it; nothing for an unknown number.
std::optional<std::string> LoadModuleString(UINT id, std::size_t max_chars);

// The program file a program name of the resources means here: this host's
// programs carry no ".exe".
std::string HostProgramFile(const std::string& name);

}  // namespace launcher
