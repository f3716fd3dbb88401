// The toolbox's dialog templates and control ids; its strings are in
// toolbox/strings.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/ui/dialog_template.h"
#include "toolbox/strings.h"

namespace toolbox {

// Dialog templates.
inline constexpr int IDD_SETTINGS = 102;
// Each IDD_ value is the .id of one template in resources.cpp, and no two are equal.
inline constexpr int IDD_ATTENTION = 131;
inline constexpr int IDD_RESTORE_DEFAULTS = 132;
inline constexpr int IDD_CLEAN = 133;
inline constexpr int IDD_CLEAN_PROMPT = 134;
inline constexpr int IDD_LOW_RIBBON = 136;

// Control ids.
inline constexpr int IDC_SETTINGS_LIST = 1003;
// CSettingsDlg::OnCommand dispatches on IDC_RESTORE_DEFAULTS, IDC_APPLY and IDC_SETTINGS_HELP, and
// it reaches the list through IDC_SETTINGS_LIST. All control ids here are distinct, so a lookup by
// id finds a single control.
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

// Window messages inside the settings editor.
inline constexpr int WM_BEGIN_EDIT = 1025;
// Three consecutive message numbers, one for each editing event named.
inline constexpr int WM_END_EDIT = 1026;
inline constexpr int WM_VALUE_CHANGED = 1027;

// Each function returns the same static template on every call, and that template is built on the
// first call.
const platform::ui::DialogTemplate& AttentionTemplate();
const platform::ui::DialogTemplate& RestoreDefaultsTemplate();
const platform::ui::DialogTemplate& CleanTemplate();
const platform::ui::DialogTemplate& CleanPromptTemplate();
const platform::ui::DialogTemplate& LowRibbonTemplate();
const platform::ui::DialogTemplate& SettingsTemplate();
}  // namespace toolbox
