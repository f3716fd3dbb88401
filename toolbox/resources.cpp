#include "toolbox/resources.h"

#include <algorithm>
#include <iterator>

#include "common/protocol/command_prefix.h"
#include "platform/ui/dialog.h"

namespace toolbox {

using platform::ui::ControlClass;
namespace ui = platform::ui;

namespace {
constexpr std::uint32_t kDialogStyle = ui::kCaption | ui::kSystemMenu | ui::kModalFrame;
}  // namespace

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

const ui::StringTable& Strings() {
  static const ui::StringTable kTable{
      {IDS_SETTING_COLUMN, "Setting"},
      {IDS_DEFAULT_COLUMN, "Default"},
      {IDS_CURRENT_COLUMN, "Current"},
      {IDS_SETTINGS_CAPTION, "%s - Calibration Utility"},
      {IDS_OUT_OF_RANGE,
       "The value you have entered is outside the valid range. Value must be less than %d and "
       "greater than %d."},
      {IDS_SETTINGS_HELP_TOPIC, "Using_The_Card_Printer/Settings.htm"},
      {IDS_CLEANING_INTERVAL, "1000"},
      {IDS_REMIND_NEVER, "Never"},
      {IDS_REMIND_NEVER + 1, "In 10 Prints"},
      {IDS_REMIND_NEVER + 2, "In 50 Prints"},
      {IDS_REMIND_NEVER + 3, "In 100 Prints"},
      {IDS_CLEAN_CAPTION, "%s - Clean Printer Utility"},
      {IDS_LOW_RIBBON_CAPTION, "%s - Ribbon Low"},
      {IDS_ORDER_FROM_LABEL,
       "To order additional ribbons, please refer to the reordering information on the ribbon "
       "label or Printer Supplies tab."},
      {IDS_ORDER_ONLINE,
       "To order additional ribbons, click E-Order button or refer to the reordering information "
       "on the ribbon label or Printer Supplies tab."},
      {IDS_EORDER_VALUE, "EorderURL"},
      {IDS_EORDER_KEY, "SOFTWARE\\Talvik\\Print Security"},
      {IDS_CANNOT_READ_SETTINGS,
       "Unable to read settings from the printer.\n\nVerify the printer is connected and that the "
       "printer model matches the printer driver."},
      {IDS_CANNOT_COMMUNICATE,
       "Unable to communicate with printer.\n\nVerify the printer is connected and you have the "
       "proper permissions to communicate with this printer."},
      {IDS_FIRST_LOW_PERCENT, "10"},
      {IDS_LOW_PERCENT_STEP, "2"},
      {IDS_CLEANING_SUPPLIES,
       "Cleaning Kit: part number OR-CK100 (cleaning cards and swabs)\nCleaning Card: part number "
       "OR-CC010 (pack of 10)"},
      {IDS_CLEAN_INSTRUCTIONS,
       "Instructions:\n\nRemove all cards from Card Hopper.\n\nClose the Card Hopper "
       "Cover.\n\nOpen "
       "the Front Cover and remove the Ribbon Cartridge\n\nRemove the paper backing from both "
       "sides of Cleaning Card.\n\nPlace the Cleaning Card into the Single Feed Slot.\n\nClose the "
       "Front Cover and press the Clean button below."},
  };
  return kTable;
}

std::string LoadString(unsigned id) {
  std::string text;
  Strings().Load(id, text);
  return text;
}

std::string FormatString(unsigned id, std::initializer_list<std::string> values) {
  const std::string format = LoadString(id);
  std::string out;
  auto next = values.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() &&
        (format[i + 1] == 's' || format[i + 1] == 'd')) {
      if (next != values.end()) out += *next++;
      ++i;
      continue;
    }
    out += format[i];
  }
  return out;
}

const std::array<std::uint8_t, kCleanCommandSize>& CleanCommand() {
  // The command prefix, "TCT", and zeros to the resource's full length.
  static const std::array<std::uint8_t, kCleanCommandSize> kCommand = [] {
    std::array<std::uint8_t, kCleanCommandSize> bytes{};
    std::copy(std::begin(common::protocol::kCommandPrefix),
              std::end(common::protocol::kCommandPrefix), bytes.begin());
    bytes[3] = 'T';
    bytes[4] = 'C';
    bytes[5] = 'T';
    return bytes;
  }();
  return kCommand;
}

}  // namespace toolbox
