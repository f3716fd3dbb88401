// `orvane printer show PRINTER` and `orvane printer set PRINTER --set
// NAME=VALUE...`: a printer's default settings by field name. Changes go
// through the driver's merge, so a value the driver refuses is reported with
// what the field accepts, and then nothing is stored.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "common/devmode/field_assign.h"
#include "common/devmode/settings_fields.h"
#include "common/devmode/settings_record.h"
#include "common/printer/printer_devmode.h"
#include "platform/base/devmode.h"
#include "platform/base/last_error.h"
#include "platform/spooler/spooler.h"

namespace cli {
namespace {

// The printer's default record in the wide form, or an exit with a message.
devmode::SettingsRecord ReadDefaults(CPrinterDevmode& printer) {
  if (!printer.FindPrinter(printer.PrinterName().c_str())) {
    std::cerr << "orvane: no printer named \"" << printer.PrinterName() << "\"\n";
    ExitWith(1);
  }
  const DEVMODEW* current = printer.GetDefaultDevmodeW(false);
  if (!current) {
    std::cerr << "orvane: cannot read the settings of \"" << printer.PrinterName()
              << "\": " << platform::ErrorText(GetLastError()) << "\n";
    ExitWith(1);
  }
  devmode::SettingsRecord record(devmode::Form::Wide);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(current);
  std::copy_n(bytes, std::min(platform::DevmodeSize(current), record.size()),
              record.bytes().begin());
  return record;
}

void Show(const std::string& name) {
  CPrinterDevmode printer(name);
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

void Set(const std::string& name, const std::vector<std::string>& settings) {
  std::vector<devmode::FieldAssignment> assignments;
  for (const std::string& text : settings) {
    std::string error;
    auto a = devmode::ParseAssignment(text, &error);
    if (!a) {
      std::cerr << "orvane: " << error << "\n";
      ExitWith(2);
    }
    assignments.push_back(std::move(*a));
  }

  CPrinterDevmode printer(name);
  devmode::SettingsRecord record = ReadDefaults(printer);
  for (const auto& a : assignments) devmode::ApplyAssignment(record, a);

  // A trial merge on a copy finds the refused values before anything is
  // stored.
  devmode::SettingsRecord trial = record;
  HANDLE handle = nullptr;
  bool merged = printer.GetPrinterHandle(&handle, false) &&
                printer.MergeDevmode(handle, reinterpret_cast<DEVMODEW*>(trial.bytes().data()));
  if (handle) ClosePrinter(handle);
  if (!merged) {
    std::cerr << "orvane: the driver did not take the settings: "
              << platform::ErrorText(GetLastError()) << "\n";
    ExitWith(1);
  }
  bool refused = false;
  for (const auto& a : assignments) {
    if (devmode::AssignmentHeld(trial, a)) continue;
    std::cerr << "orvane: " << a.field->name << " refused the value; it accepts "
              << devmode::DescribeAccepted(*a.field, a.index) << "\n";
    refused = true;
  }
  if (refused) {
    std::cerr << "orvane: nothing was changed\n";
    ExitWith(1);
  }
  if (!printer.SetDefaultDevmodeW(record.bytes(), true)) {
    std::cerr << "orvane: cannot store the settings of \"" << name
              << "\": " << platform::ErrorText(GetLastError()) << "\n";
    ExitWith(1);
  }
}

CLI::App* PrinterFamily(CLI::App& app) {
  auto found = app.get_subcommands([](CLI::App* sub) { return sub->get_name() == "printer"; });
  if (!found.empty()) return found.front();
  auto* family = app.add_subcommand("printer", "Installed printers");
  family->require_subcommand(1);
  return family;
}

}  // namespace

void AddPrinterSettingsCommand(CLI::App& app) {
  CLI::App* family = PrinterFamily(app);

  auto* show = family->add_subcommand("show", "Print a printer's default settings by field name");
  auto show_name = std::make_shared<std::string>();
  show->add_option("PRINTER", *show_name, "Printer name")->required();
  show->callback([show_name] { Show(*show_name); });

  auto* set = family->add_subcommand("set", "Change a printer's default settings");
  auto set_name = std::make_shared<std::string>();
  auto settings = std::make_shared<std::vector<std::string>>();
  set->add_option("PRINTER", *set_name, "Printer name")->required();
  set->add_option("--set", *settings,
                  "NAME[.INDEX]=VALUE, e.g. ribbonType=4 or resinHeatFront.2=95")
      ->required()
      ->allow_extra_args(false);
  set->callback([set_name, settings] { Set(*set_name, *settings); });
}

}  // namespace cli
