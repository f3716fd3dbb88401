#include "cli/install_setup.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "common/devmode/settings_layout.h"
#include "common/devmode/settings_record.h"
#include "install/driver_setup.h"
#include "platform/base/byte_order.h"
#include "profile/printer_profile_prop.h"
#include "profile/printer_properties.h"
#include "profile/profile_reader.h"
#include "profile/ribbon/ribbon_dialog.h"
#include "profile/ribbon/ribbon_types.h"

namespace cli {
namespace {

// ribbonType of a narrow record, when the record holds it.
std::optional<std::int32_t> RibbonType(std::span<const std::uint8_t> record) {
  const std::size_t at = devmode::PhysicalOffset(devmode::Form::Narrow, devmode::off::kRibbonType);
  if (record.size() < at + 4) return std::nullopt;
  return static_cast<std::int32_t>(platform::LoadLE32(record.data() + at));
}

std::optional<std::int32_t> PrinterRibbon(const std::string& printer) {
  CPrinterProfileProp p(printer, nullptr);
  const DEVMODEA* dm = p.GetDefaultDevmodeA(false);
  if (!dm) return std::nullopt;
  return RibbonType({reinterpret_cast<const std::uint8_t*>(dm), devmode::kNarrowRecordSize});
}

std::optional<std::int32_t> ProfileRibbon(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  if (file.size() > orvane::kMaxProfileBytes) return std::nullopt;
  const orvane::ProfileContents contents = orvane::SplitProfile(file);
  if (contents.wide) return std::nullopt;
  return RibbonType(contents.record);
}

std::string RibbonName(std::int32_t ribbon_type) {
  if (ribbon_type < 0 || ribbon_type >= ribbon::kCodeCount)
    return "ribbon type " + std::to_string(ribbon_type);
  return ribbon::ListText(ribbon_type);
}

}  // namespace

void SetUpInstalledPrinter(const install::PackagePaths& package, const std::string& printer,
                           bool utility_ran, std::optional<int> ribbon) {
  const std::string profile = install::StateProfilePath();
  const auto before = ProfileRibbon(profile);
  std::string error;
  if (ribbon) {
    profile::PrinterProperties(printer, profile, ribbon::ChoiceDialog(*ribbon));
  } else if (!utility_ran && !install::RunVendorSetup(package, printer, &error)) {
    std::cerr << "orvane install: " << error << "\n";
  }
  const auto after = PrinterRibbon(printer);
  if (!after) return;
  if (!before || *before != *after)
    std::cout << "Ribbon set to " << RibbonName(*after) << "\n";
  else
    std::cout << "Ribbon: " << RibbonName(*after) << " (unchanged: as in the profile)\n";
}

}  // namespace cli
