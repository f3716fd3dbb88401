/*
 * Builds the toolbox's six dialog templates. Each one is a function-local static, so it is
 * constructed on the first call and the same object is returned by reference on every later call;
 * C++ makes that first construction happen once even if several threads call at the same time.
 * Every template uses kDialogStyle. Each control entry gives its class, its id, its text and its
 * layout numbers, and may add style flags. The ids come from resources.h and match those the
 * dialogs look up or switch on, such as IDC_SETTINGS_LIST and IDC_APPLY in CSettingsDlg; the
 * entries that share id -1 cannot be told apart by id.
 */
#include "toolbox/resources.h"

#include <algorithm>
#include <iterator>

#include "platform/ui/dialog.h"

namespace toolbox {

using platform::ui::ControlClass;
namespace ui = platform::ui;

namespace {
// A captioned, modal-framed window with a system menu; SettingsTemplate adds kAppWindow on top of
// it.
constexpr std::uint32_t kDialogStyle = ui::kCaption | ui::kSystemMenu | ui::kModalFrame;
}  // namespace

// A warning icon, a fixed heading, and an IDC_ATTENTION_TEXT field that starts empty, with OK as
// the default button.
const ui::DialogTemplate& AttentionTemplate() {
  static const ui::DialogTemplate kTemplate{
      .id = IDD_ATTENTION,
      .caption = "Toolbox",
      .cx = 232,
      .cy = 92,
      .style = kDialogStyle,
      .controls = {
          {ControlClass::kIcon, -1, "warning", 10, 10, 21, 20},
          {ControlClass::kStatic, -1, "ATTENTION!", 42, 10, 180, 10},
          {ControlClass::kStatic, IDC_ATTENTION_TEXT, "", 42, 24, 180, 44},
          {ControlClass::kButton, ui::kIdOk, "OK", 91, 72, 50, 14, ui::kDefaultButton},
      }};
  return kTemplate;
}

// The "&Yes" button returns kIdOk, which CSettingsDlg::RestoreDefaults requires before it copies
// any factory text; "&No" returns kIdCancel, which leaves the list untouched.
const ui::DialogTemplate& RestoreDefaultsTemplate() {
  static const ui::DialogTemplate kTemplate{
      .id = IDD_RESTORE_DEFAULTS,
      .caption = "Settings",
      .cx = 250,
      .cy = 116,
      .style = kDialogStyle,
      .controls = {
          {ControlClass::kIcon, -1, "warning", 10, 10, 21, 20},
          {ControlClass::kStatic, -1, "ATTENTION!", 42, 10, 198, 10},
          {ControlClass::kStatic, -1,
           "Clicking the YES Button will reset the printer's internal setting to the Factory "
           "defaults.",
           42, 24, 198, 18},
          {ControlClass::kStatic, -1,
           "Making this change could result in poor print quality, ribbon breakage, or other "
           "print errors.",
           42, 46, 198, 18},
          {ControlClass::kStatic, -1, "Would you like to continue?", 42, 70, 198, 10},
          {ControlClass::kButton, ui::kIdOk, "&Yes", 71, 94, 50, 14, ui::kDefaultButton},
          {ControlClass::kButton, ui::kIdCancel, "&No", 129, 94, 50, 14},
      }};
  return kTemplate;
}

// The instructions, the picture and the supplies fields start empty. Only the Clean button and the
// reminder check box carry ids that a handler can act on.
const ui::DialogTemplate& CleanTemplate() {
  static const ui::DialogTemplate kTemplate{
      .id = IDD_CLEAN,
      .caption = "Clean Printer",
      .cx = 264,
      .cy = 335,
      .style = kDialogStyle,
      .controls = {
          {ControlClass::kStatic, IDC_INSTRUCTIONS, "", 10, 8, 244, 136},
          {ControlClass::kStatic, IDC_CLEANING_PICTURE, "", 10, 148, 244, 84},
          {ControlClass::kButton, ui::kIdOk, "Clean", 107, 240, 50, 14, ui::kDefaultButton},
          {ControlClass::kCheckBox, IDC_ENABLE_REMINDER, "Enable Reminder", 10, 262, 120, 10},
          {ControlClass::kStatic, IDC_SUPPLIES, "", 10, 278, 244, 20},
          {ControlClass::kStatic, -1,
           "Note: The Cleaning routine will begin after all current print jobs have completed.", 10,
           304, 244, 20},
      }};
  return kTemplate;
}

// kGroup on "Clean Now" starts the radio group that "Remind Me " joins. The delay combo box sits
// under them, and the caption is empty.
const ui::DialogTemplate& CleanPromptTemplate() {
  static const ui::DialogTemplate kTemplate{
      .id = IDD_CLEAN_PROMPT,
      .caption = "",
      .cx = 214,
      .cy = 169,
      .style = kDialogStyle,
      .controls = {
          {ControlClass::kStatic, -1, "Printer Needs Cleaning", 10, 10, 194, 10, ui::kCenter},
          {ControlClass::kStatic, -1, "What would you like to do?", 20, 32, 180, 10},
          {ControlClass::kRadioButton, IDC_CLEAN_NOW, "Clean Now", 30, 50, 150, 10, ui::kGroup},
          {ControlClass::kRadioButton, IDC_REMIND_ME, "Remind Me ", 30, 70, 150, 10},
          // The closed field; the list drops below it.
          {ControlClass::kComboBox, IDC_REMIND_DELAY, "", 44, 86, 110, 14},
          {ControlClass::kButton, ui::kIdOk, "OK", 82, 145, 50, 14, ui::kDefaultButton},
      }};
  return kTemplate;
}

// The E-Order button carries kHidden, so it is not shown until something shows it; IDC_ORDER_TEXT
// starts empty.
const ui::DialogTemplate& LowRibbonTemplate() {
  static const ui::DialogTemplate kTemplate{
      .id = IDD_LOW_RIBBON,
      .caption = "Low Ribbon",
      .cx = 255,
      .cy = 94,
      .style = kDialogStyle,
      .controls = {
          {ControlClass::kIcon, -1, "information", 10, 10, 21, 20},
          {ControlClass::kStatic, -1,
           "The ribbon in your printer is low. Consider having a replacement ribbon available.", 42,
           10, 203, 20},
          {ControlClass::kStatic, IDC_ORDER_TEXT, "", 42, 36, 203, 28},
          {ControlClass::kButton, ui::kIdOk, "OK", 139, 72, 50, 14, ui::kDefaultButton},
          {ControlClass::kButton, IDC_EORDER, "E-Order", 195, 72, 50, 14, ui::kHidden},
      }};
  return kTemplate;
}

// Apply starts both disabled and default. CSettingsDlg enables it when a value changes or factory
// texts are restored, and disables it again before it writes.
const ui::DialogTemplate& SettingsTemplate() {
  static const ui::DialogTemplate kTemplate{
      .id = IDD_SETTINGS,
      .caption = "Settings",
      .cx = 262,
      .cy = 185,
      .style = kDialogStyle | ui::kAppWindow,
      .controls = {
          {ControlClass::kListView, IDC_SETTINGS_LIST, "", 7, 7, 248, 148},
          {ControlClass::kButton, IDC_APPLY, "&Apply", 7, 164, 56, 14,
           ui::kDefaultButton | ui::kDisabled},
          {ControlClass::kButton, IDC_RESTORE_DEFAULTS, "Restore &Defaults", 68, 164, 64, 14},
          {ControlClass::kButton, ui::kIdCancel, "Close", 137, 164, 56, 14},
          {ControlClass::kButton, IDC_SETTINGS_HELP, "&Help", 199, 164, 56, 14},
      }};
  return kTemplate;
}

}  // namespace toolbox
