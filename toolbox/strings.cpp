/*
 * Holds the toolbox's built-in text in one table and offers lookup by id, plus a small placeholder
 * substitution over it. LoadString reads from the table that Strings returns, and FormatString
 * fills a loaded string's %s and %d from a list of values. CleanCommand builds the 32-byte
 * cleaning command once from the shared command prefix and hands back the same array on every
 * call.
 */
#include "toolbox/strings.h"

#include <algorithm>
#include <iterator>

#include "common/protocol/command_prefix.h"

namespace toolbox {

const platform::ui::StringTable& Strings() {
  // A function-local static, so the table is built once, on the first call. The reminder delay
  // texts sit at consecutive ids from IDS_REMIND_NEVER, in the order the delay list offers them.
  // Numbers such as the cleaning interval are kept as text too.
  static const platform::ui::StringTable kTable{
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
  // Each %s or %d takes the next value. Once the values run out, later placeholders vanish, and
  // spare values are ignored. Any other %, including a lone trailing one, is copied. For example,
  // IDS_OUT_OF_RANGE with {"17", "-17"} gives "...less than 17 and greater than -17.".
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() &&
        (format[i + 1] == 's' || format[i + 1] == 'd')) {
      // Values are appended as plain text and never scanned again, so a % inside a value stays
      // literal.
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
    // Value-initialised, so every byte the steps below leave alone is zero.
    std::array<std::uint8_t, kCleanCommandSize> bytes{};
    std::copy(std::begin(common::protocol::kCommandPrefix),
              std::end(common::protocol::kCommandPrefix), bytes.begin());
    // Written after the copy, so these three bytes hold T, C, T whatever the prefix put there.
    bytes[3] = 'T';
    bytes[4] = 'C';
    bytes[5] = 'T';
    return bytes;
  }();
  return kCommand;
}

}  // namespace toolbox
