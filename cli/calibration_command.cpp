// `orvane calibration [--printer NAME] [--set NAME=VALUE...]
// [--restore-defaults [--yes]]`: the printer's calibration settings, as the
// settings editor shows them (name, factory default, current value, range;
// changed ones marked), and changes written the way its Apply writes them.
// After a change the settings are read back, so what is said is what the
// printer holds.
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/spooler_access.h"
#include "platform/spooler/printer_values.h"
#include "platform/spooler/spooler.h"
#include "toolbox/decimal_text.h"
#include "toolbox/printer_settings.h"

namespace cli {
namespace {

// Filled in by CLI11 from the command line and read only by Run.
struct CalibrationArgs {
  std::string printer;
  std::vector<std::string> sets;
  bool restore_defaults = false;
  bool yes = false;
};

// Ends the run with status 1 by throwing Exit through ExitWith, so callers never continue past it.
[[noreturn]] void Refuse(const std::string& message) {
  std::cerr << "orvane calibration: " << message << "\n";
  ExitWith(1);
}

// Why the settings could not be read: a job that has the port keeps it
// (the settings are read from the printer itself, never from stored values).
std::string WhyNotRead(const std::string& printer_name) {
  OpenedPrinter printer = OpenOrFail(printer_name, Access::kUse);
  if (auto job = platform::spooler::JobWantingPort(PortOf(printer))) {
    return "job " + std::to_string(job->job_id) +
           ((job->status & JOB_STATUS_PRINTING) ? " is printing and has the port"
                                                : " is waiting to print and has the port first") +
           "; try again when it is done (`orvane jobs` lists it)";
  }
  return "the printer does not answer, or its model does not match the driver";
}

void Load(CPrinterSettings& settings, SettingsTable& table) {
  if (!settings.Load(table))
    Refuse("cannot read the settings from \"" + settings.PrinterName() +
           "\": " + WhyNotRead(settings.PrinterName()));
}

void List(const SettingsTable& table) {
  // The name column is at least 7 wide and widens to the longest setting name, e.g. 11 for a name
  // of 11 characters.
  std::size_t width = 7;
  for (const auto& row : table.rows()) width = std::max(width, row.name.size());
  const auto& h = table.headings();
  std::cout << "  " << std::left << std::setw(static_cast<int>(width)) << h.at(0) << "  "
            << std::setw(8) << h.at(1) << std::setw(8) << h.at(2) << "Range\n";
  for (const auto& row : table.rows()) {
    // The star compares the displayed texts, not the parsed numbers.
    const bool changed = row.current_text != row.default_text;
    std::cout << (changed ? "* " : "  ") << std::setw(static_cast<int>(width)) << row.name << "  "
              << std::setw(8) << row.default_text << std::setw(8) << row.current_text
              << row.setting->minimum << " to " << row.setting->maximum << "\n";
  }
  std::cout << "(* differs from the factory default)\n";
}

// Linear search by exact name; -1 when no row matches.
int RowNamed(const SettingsTable& table, const std::string& name) {
  for (int row = 0; row < table.RowCount(); ++row)
    if (table.rows()[row].name == name) return row;
  return -1;
}

// The same range rule as the editor's: a whole number from the minimum to
// the maximum, both included.
void SetValue(SettingsTable& table, const std::string& assignment) {
  // Splits at the last '=', so "A=B=3" gives the name "A=B" and the value "3".
  const std::size_t equals = assignment.rfind('=');
  if (equals == std::string::npos) Refuse("--set takes NAME=VALUE, not \"" + assignment + "\"");
  const std::string name = assignment.substr(0, equals), value = assignment.substr(equals + 1);
  const int row = RowNamed(table, name);
  if (row < 0) Refuse("the printer has no setting named \"" + name + "\"");
  const CPrinterSetting& setting = *table.rows()[row].setting;
  const toolbox::DecimalPrefix number = toolbox::ReadDecimal(value);
  // used 0 refuses an empty or non-numeric value, used short of the length refuses trailing text
  // such as "12x", and both bounds are included: with 0 to 20, "20" passes and "21" is refused.
  if (number.used == 0 || number.used != value.size() || number.value < setting.minimum ||
      number.value > setting.maximum) {
    Refuse(name + ": \"" + value + "\" is not a whole number from " +
           std::to_string(setting.minimum) + " to " + std::to_string(setting.maximum));
  }
  // The table stores the parsed number's decimal text, not the user's spelling.
  table.SetCurrentText(row, std::to_string(number.value));
}

bool Confirmed() {
  std::cout << "ATTENTION! This resets the printer's internal settings to the factory defaults.\n"
               "Making this change could result in poor print quality, ribbon breakage, or other "
               "print errors.\nWould you like to continue? [y/N] "
            << std::flush;
  std::string answer;
  std::getline(std::cin, answer);
  // Only these four answers count as yes; an empty line or end of input leaves everything
  // unchanged.
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

void Run(const CalibrationArgs& a) {
  RequireStore();
  const std::string printer_name = PrinterOrDefault(a.printer);
  // Fails on an unknown printer before the settings are read.
  OpenOrFail(printer_name, Access::kUse);
  CPrinterSettings settings(printer_name);
  SettingsTable table;
  Load(settings, table);
  if (a.sets.empty() && !a.restore_defaults) {
    std::cout << printer_name << "\n";
    List(table);
    return;
  }
  if (a.restore_defaults) {
    if (!a.yes && !Confirmed()) {
      std::cout << "Nothing changed.\n";
      return;
    }
    // Defaults are put in first, so --set values given with --restore-defaults win.
    for (int row = 0; row < table.RowCount(); ++row)
      table.SetCurrentText(row, table.DefaultText(row));
  }
  for (const std::string& assignment : a.sets) SetValue(table, assignment);

  // Compares against the values read at load time, not the defaults. The map keeps names sorted,
  // so the missed names come out in name order.
  std::map<std::string, std::string> wanted;
  for (const auto& row : table.rows())
    if (row.current_text != row.setting->loaded_value) wanted[row.name] = row.current_text;
  if (wanted.empty()) {
    std::cout << "Nothing to change: \"" << printer_name << "\" holds these values already.\n";
    return;
  }
  if (!settings.Apply(table)) Refuse("cannot store the changed settings for the printer");

  // A fresh settings object reads the printer again instead of trusting the values just sent.
  CPrinterSettings check(printer_name);
  SettingsTable now;
  Load(check, now);
  std::vector<std::string> missed;
  for (const auto& [name, value] : wanted) {
    const int row = RowNamed(now, name);
    // A setting that vanished or reads back a different text counts as not taken.
    if (row < 0 || now.CurrentText(row) != value) missed.push_back(name);
  }
  if (!missed.empty()) {
    std::string names;
    for (const auto& n : missed) names += (names.empty() ? "" : ", ") + n;
    Refuse("the printer did not take " + names);
  }
  std::cout << "Changed " << wanted.size() << (wanted.size() == 1 ? " setting" : " settings")
            << " on \"" << printer_name << "\".\n";
}

}  // namespace

void AddCalibrationCommand(CLI::App& app) {
  // Shared so the parsed values outlive this function and reach the callback.
  auto args = std::make_shared<CalibrationArgs>();
  auto* cmd = app.add_subcommand(
      "calibration", "List the printer's calibration settings, change them or restore defaults");
  cmd->add_option("--printer", args->printer, "Printer name (default: the default printer)");
  // One NAME=VALUE per --set; more settings need the option repeated.
  cmd->add_option("--set", args->sets, "Change a setting: NAME=VALUE (repeatable)")
      ->allow_extra_args(false);
  auto* restore = cmd->add_flag("--restore-defaults", args->restore_defaults,
                                "Set every listed setting to its factory default");
  // The parser refuses --yes without --restore-defaults.
  cmd->add_flag("--yes", args->yes, "Do not ask before restoring the defaults")->needs(restore);
  cmd->callback([args] { Run(*args); });
}

}  // namespace cli
