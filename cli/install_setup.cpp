#include "cli/install_setup.h"

#include <iostream>

#include "cli/spooler_access.h"
#include "common/devmode/settings_layout.h"
#include "common/devmode/settings_record.h"
#include "install/driver_setup.h"
#include "platform/base/errors.h"
#include "platform/spooler/printer_values.h"
#include "profile/printer_profile_prop.h"
#include "profile/printer_properties.h"
#include "profile/ribbon/ribbon_dialog.h"
#include "profile/ribbon/ribbon_types.h"

namespace cli {
namespace {

// ribbonType of the printer's default settings, when it has them.
std::optional<std::int32_t> PrinterRibbon(const std::string& printer) {
  CPrinterProfileProp p(printer, nullptr);
  devmode::SettingsRecord record(devmode::Form::Wide);
  if (!ReadDefaultSettings(p, record)) return std::nullopt;
  return record.I32(devmode::off::kRibbonType);
}

std::string RibbonName(std::int32_t ribbon_type) {
  if (ribbon_type < 0 || ribbon_type >= ribbon::kCodeCount)
    return "ribbon type " + std::to_string(ribbon_type);
  return ribbon::ListText(ribbon_type);
}

}  // namespace

bool SetUpInstalledPrinter(const install::PackagePaths& package, const std::string& printer,
                           bool utility_ran, std::optional<int> ribbon) {
  std::string error;
  if (ribbon) {
    if (!profile::PrinterProperties(printer, install::StateProfilePath(),
                                    ribbon::ChoiceDialog(*ribbon)))
      return false;  // the profile's file error is on stderr already
  } else if (!utility_ran && !install::RunVendorSetup(package, printer, &error)) {
    std::cerr << "orvane install: " << error << "\n";
    return false;
  }
  // The ribbon the set-up left in the printer's settings: chosen, detected
  // from the printer, or the profile's when the printer reported none.
  const auto set = PrinterRibbon(printer);
  if (!set) return true;
  std::cout << "Ribbon set to " << RibbonName(*set);
  // Without an answer from the printer the ribbon is the profile's; say so,
  // or it reads as what the printer holds.
  if (!ribbon && platform::spooler::AskPrinter(printer, "RibbonInfo").error != ERROR_SUCCESS)
    std::cout << " (the printer did not answer: the profile's ribbon; orvane install --ribbon "
                 "CODE sets another)";
  std::cout << "\n";
  return true;
}

}  // namespace cli
