// The status monitor's resources as data: its two dialog templates and its
// string table (every error group's title, description, remedy and help
// topic at n, n + 200, n + 400 and n + 600).
#pragma once

#include "platform/ui/dialog_template.h"
#include "platform/ui/string_table.h"

namespace statusmon {

inline constexpr int IDD_ERROR = 102;
inline constexpr int IDD_PASSWORD = 103;
inline constexpr int IDR_MAINFRAME = 128;  // the application icon
inline constexpr int IDI_ERROR_ICON = 135;

inline constexpr int IDC_TITLE = 1001;
inline constexpr int IDC_DESCRIPTION = 1003;
inline constexpr int IDC_REMEDY = 1005;
inline constexpr int IDC_DEVICE_ERROR = 1006;
inline constexpr int IDC_HELP = 1007;
inline constexpr int IDC_PASSWORD = 1008;

inline constexpr int kMaxPasswordBytes = 32;

const platform::ui::DialogTemplate& ErrorTemplate();
const platform::ui::DialogTemplate& PasswordTemplate();
const platform::ui::StringTable& Strings();

}  // namespace statusmon
