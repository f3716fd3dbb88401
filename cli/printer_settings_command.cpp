// `orvane printer show [--printer NAME]` and `orvane printer set [--printer
// NAME] --set NAME=VALUE...`: a printer's default settings by field name.
// Changes go through the driver's merge, so a value the driver refuses is
// reported with what the field accepts, and then nothing is stored.
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/settings_assignments.h"
#include "cli/spooler_access.h"
#include "common/devmode/settings_fields.h"
#include "common/printer/printer_devmode.h"
#include "platform/base/last_error.h"

namespace cli {
namespace {

// The printer's default record in the wide form, or an exit with a message.
devmode::SettingsRecord ReadDefaults(CPrinterDevmode& printer) {
  if (!printer.FindPrinter(printer.PrinterName().c_str()))
    Fail("no printer named " + Quoted(printer.PrinterName()));
  devmode::SettingsRecord record(devmode::Form::Wide);
  if (!ReadDefaultSettings(printer, record))
    Fail("cannot read the settings of " + Quoted(printer.PrinterName()) + ": " +
         Reason(GetLastError()));
  return record;
}

void Show(const std::string& given) {
  CPrinterDevmode printer(PrinterOrDefault(given));
  devmode::SettingsRecord record = ReadDefaults(printer);
  for (const devmode::FieldDef& f : devmode::AllFields()) {
    if (f.name.starts_with("reserved")) continue;
    bool text = f.type == devmode::FieldType::Name || f.type == devmode::FieldType::WText;
    bool indexed = !text && devmode::FieldElementCount(f.name) > 1;
    std::size_t elements = text ? 1 : f.count;
    for (std::size_t i = f.first_index; i < f.first_index + elements; ++i) {
      std::cout << f.name;
      if (indexed) std::cout << '.' << i;
      std::cout << " = " << devmode::FormatField(record, f, i) << "\n";
    }
  }
}

void Set(const std::string& given, const std::vector<std::string>& settings) {
  const std::vector<devmode::FieldAssignment> assignments = ParseAssignments(settings);
  const std::string name = PrinterOrDefault(given);
  CPrinterDevmode printer(name);
  devmode::SettingsRecord record = ReadDefaults(printer);
  for (const auto& a : assignments) devmode::ApplyAssignment(record, a);

  // A trial merge on a copy finds the refused values before anything is
  // stored.
  devmode::SettingsRecord trial = record;
  if (!TrialMerge(printer, trial))
    Fail("the driver did not take the settings: " + Reason(GetLastError()));
  if (ReportRefused(settings, assignments, trial)) Fail("nothing was changed");
  if (!printer.SetDefaultDevmodeW(record.bytes(), true))
    Fail("cannot store the settings of " + Quoted(name) + ": " + Reason(GetLastError()));
  std::string changed;
  for (const std::string& text : settings) changed.append(changed.empty() ? "" : ", ").append(text);
  std::cout << "Changed the settings of " << Quoted(name) << ": " << changed << "\n";
}

}  // namespace

void AddPrinterSettingsCommand(CLI::App& app) {
  CLI::App* family = Family(app, "printer", "Installed printers");

  auto* show = family->add_subcommand("show", "Print a printer's default settings by field name");
  auto show_name = std::make_shared<std::string>();
  show->add_option("--printer", *show_name, "Printer name (default: the default printer)");
  show->callback([show_name] { Show(*show_name); });

  auto* set = family->add_subcommand("set", "Change a printer's default settings");
  auto set_name = std::make_shared<std::string>();
  auto settings = std::make_shared<std::vector<std::string>>();
  set->add_option("--printer", *set_name, "Printer name (default: the default printer)");
  set->add_option("--set", *settings,
                  "NAME[.INDEX]=VALUE, e.g. ribbonType=4 or resinHeatFront.2=95")
      ->required()
      ->allow_extra_args(false);
  set->callback([set_name, settings] { Set(*set_name, *settings); });
}

}  // namespace cli
