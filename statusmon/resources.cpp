/*
 * Describes the status monitor's dialogs and strings as data that is built once, on first use.
 * Each accessor holds a function-local static, so every caller gets a reference to the same
 * object. The error template places the title, description and remedy texts beside an icon, with
 * OK as the default button. The string table is filled from the error text groups and their
 * remedies.
 */
#include "statusmon/resources.h"

#include "common/errortext/error_texts.h"
#include "common/errortext/remedies.h"
#include "platform/ui/dialog.h"

namespace statusmon {

using platform::ui::ControlClass;
namespace ui = platform::ui;

const ui::DialogTemplate& ErrorTemplate() {
  static const ui::DialogTemplate kTemplate{
      .id = IDD_ERROR,
      .caption = "",
      .cx = 338,
      .cy = 202,
      .style = ui::kCaption | ui::kModalFrame | ui::kSetForeground | ui::kAppWindow,
      .controls = {
          {ControlClass::kButton, ui::kIdCancel, "&Cancel Print", 226, 181, 50, 14},
          {ControlClass::kStatic, IDC_TITLE, "", 44, 15, 250, 32},
          {ControlClass::kStatic, IDC_DESCRIPTION, "", 44, 55, 250, 32},
          {ControlClass::kIcon, -1, "error", 7, 2, 21, 20},
          {ControlClass::kButton, ui::kIdOk, "&OK", 170, 181, 50, 14, ui::kDefaultButton},
          {ControlClass::kStatic, IDC_REMEDY, "", 44, 95, 250, 76},
          // The printer's own text: one line, whatever it holds.
          {ControlClass::kStatic, IDC_DEVICE_ERROR, "", 7, 187, 94, 8, ui::kEndEllipsis},
          {ControlClass::kButton, IDC_HELP, "&Help", 281, 181, 50, 14},
      }};
  return kTemplate;
}

const ui::DialogTemplate& PasswordTemplate() {
  static const ui::DialogTemplate kTemplate{
      .id = IDD_PASSWORD,
      .caption = "Password",
      .cx = 181,
      .cy = 71,
      .style = ui::kCaption | ui::kSystemMenu | ui::kModalFrame,
      .controls = {
          {ControlClass::kStatic, -1, "Printer Password:", 7, 10, 167, 8},
          {ControlClass::kEdit, IDC_PASSWORD, "", 7, 22, 167, 13, ui::kPassword | ui::kAutoHScroll,
           kMaxPasswordBytes},
          {ControlClass::kButton, ui::kIdOk, "OK", 70, 50, 50, 14, ui::kDefaultButton},
          {ControlClass::kButton, ui::kIdCancel, "&Cancel", 124, 50, 50, 14},
      }};
  return kTemplate;
}

const ui::StringTable& Strings() {
  // An immediately invoked lambda fills the table, so the groups are read only the first time
  // Strings runs.
  static const ui::StringTable kTable = [] {
    ui::StringTable table;
    for (const common::errortext::ErrorText& group : common::errortext::Groups()) {
      std::optional<std::string> remedy = common::errortext::Remedy(group.group);
      if (group.title.empty() || !remedy) continue;  // a group without texts
      // Each group number n keys four strings 200 apart; for example, group 31 lands at 31, 231,
      // 431 and 631. The four ranges stay apart while every group number is below 200.
      UINT n = static_cast<UINT>(group.group);
      table.Add(n, std::string(group.title));
      table.Add(n + 200, std::string(group.description));
      table.Add(n + 400, *remedy);
      table.Add(n + 600, std::string(group.help_topic));
    }
    return table;
  }();
  return kTable;
}

}  // namespace statusmon
