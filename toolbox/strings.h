// The toolbox's string table, its own dialog result and the cleaning
// command: what its rules need, without the dialogs (and so without Qt).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/ui/string_table.h"

namespace toolbox {

// Strings.
inline constexpr unsigned IDS_SETTING_COLUMN = 14;
inline constexpr unsigned IDS_DEFAULT_COLUMN = 15;
inline constexpr unsigned IDS_CURRENT_COLUMN = 16;
inline constexpr unsigned IDS_SETTINGS_CAPTION = 30;
inline constexpr unsigned IDS_OUT_OF_RANGE = 31;
inline constexpr unsigned IDS_SETTINGS_HELP_TOPIC = 35;
inline constexpr unsigned IDS_CLEANING_INTERVAL = 36;
inline constexpr unsigned IDS_REMIND_NEVER = 37;  // 37 to 40: the reminder delays
inline constexpr unsigned IDS_CLEAN_CAPTION = 41;
inline constexpr unsigned IDS_LOW_RIBBON_CAPTION = 42;
inline constexpr unsigned IDS_ORDER_FROM_LABEL = 43;
inline constexpr unsigned IDS_ORDER_ONLINE = 44;
inline constexpr unsigned IDS_EORDER_VALUE = 45;
inline constexpr unsigned IDS_EORDER_KEY = 46;
inline constexpr unsigned IDS_CANNOT_READ_SETTINGS = 47;
inline constexpr unsigned IDS_CANNOT_COMMUNICATE = 49;
inline constexpr unsigned IDS_FIRST_LOW_PERCENT = 60;
inline constexpr unsigned IDS_LOW_PERCENT_STEP = 61;
inline constexpr unsigned IDS_CLEANING_SUPPLIES = 62;
inline constexpr unsigned IDS_CLEAN_INSTRUCTIONS = 66;

// The toolbox's own dialog result: the printer could not be reached or gave
// no usable answer.
inline constexpr int kResultNoPrinter = 3;

const platform::ui::StringTable& Strings();

// A string of the table, or empty when it is missing.
std::string LoadString(unsigned id);
// A string of the table with "%s" and "%d" replaced in order by the values,
// taken as plain text (a printer name never acts as a format).
std::string FormatString(unsigned id, std::initializer_list<std::string> values);

// Custom resource 103 of type "Binary": the printer's cleaning command.
inline constexpr std::size_t kCleanCommandSize = 32;
const std::array<std::uint8_t, kCleanCommandSize>& CleanCommand();

}  // namespace toolbox
