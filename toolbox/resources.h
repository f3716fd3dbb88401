// The toolbox's resources as data: its dialog templates, its string table
// and the cleaning command.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/ui/dialog_template.h"
#include "platform/ui/string_table.h"

namespace toolbox {

// Dialog templates.
inline constexpr int IDD_SETTINGS = 102;
inline constexpr int IDD_ATTENTION = 131;
inline constexpr int IDD_RESTORE_DEFAULTS = 132;
inline constexpr int IDD_CLEAN = 133;
inline constexpr int IDD_CLEAN_PROMPT = 134;
inline constexpr int IDD_LOW_RIBBON = 136;

// Control ids.
inline constexpr int IDC_SETTINGS_LIST = 1003;
inline constexpr int IDC_RESTORE_DEFAULTS = 1004;
inline constexpr int IDC_APPLY = 1005;
inline constexpr int IDC_SETTINGS_HELP = 1006;
inline constexpr int IDC_ENABLE_REMINDER = 1008;
inline constexpr int IDC_CLEAN_NOW = 1009;
inline constexpr int IDC_REMIND_ME = 1011;
inline constexpr int IDC_REMIND_DELAY = 1013;
inline constexpr int IDC_SUPPLIES = 1014;
inline constexpr int IDC_EORDER = 1015;
inline constexpr int IDC_ORDER_TEXT = 1016;
inline constexpr int IDC_ATTENTION_TEXT = 1021;
inline constexpr int IDC_INSTRUCTIONS = 1022;
inline constexpr int IDC_CLEANING_PICTURE = 1138;  // bitmap 138's place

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

// Window messages inside the settings editor.
inline constexpr int WM_BEGIN_EDIT = 1025;
inline constexpr int WM_END_EDIT = 1026;
inline constexpr int WM_VALUE_CHANGED = 1027;

const platform::ui::DialogTemplate& AttentionTemplate();
const platform::ui::DialogTemplate& RestoreDefaultsTemplate();
const platform::ui::DialogTemplate& CleanTemplate();
const platform::ui::DialogTemplate& CleanPromptTemplate();
const platform::ui::DialogTemplate& LowRibbonTemplate();
const platform::ui::DialogTemplate& SettingsTemplate();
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
