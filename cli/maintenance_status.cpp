#include "cli/maintenance_status.h"

#include <iostream>

#include "toolbox/cleaning.h"
#include "toolbox/ribbon_info.h"

namespace cli {
namespace {

const char* ReminderWords(int mode) {
  switch (mode) {
    case 1: return "in 10 prints";
    case 2: return "in 50 prints";
    case 3: return "in 100 prints";
    case toolbox::kRemindWhenDue: return "when due";
    default: return "off";
  }
}

}  // namespace

void ShowMaintenance(const std::string& printer_name, bool json, nlohmann::json& object) {
  CRibbonInfo ribbon(printer_name);
  int percent = 0;
  const bool ribbon_known = ribbon.GetPercentRemaining(&percent);

  toolbox::ToolboxProfile profile;
  CPrinter printer(printer_name);
  toolbox::CCleaning cleaning(printer, profile);
  std::uint32_t since = 0;
  const bool counted = cleaning.PeekCardsSince(toolbox::kCleanCount, &since);
  const std::uint32_t interval = toolbox::CleaningInterval();
  const int mode = cleaning.CleanRemind();

  if (json) {
    object["RibbonPercent"] = ribbon_known ? nlohmann::json(percent) : nlohmann::json(nullptr);
    object["Cleaning"] = {{"cards_since", counted ? nlohmann::json(since) : nullptr},
                          {"interval", interval},
                          {"due", counted && since >= interval},
                          {"reminder", ReminderWords(mode)}};
    return;
  }
  std::cout << "  Ribbon left: " << (ribbon_known ? std::to_string(percent) + " %" : "unknown")
            << "\n";
  std::cout << "  Cleaning: ";
  if (!counted) {
    std::cout << "not counted yet (the count starts with the next document)";
  } else if (since >= interval) {
    std::cout << "due now (" << since << " cards since the last cleaning)";
  } else {
    std::cout << "due in " << interval - since << " cards";
  }
  std::cout << "; reminder " << ReminderWords(mode) << "\n";
}

}  // namespace cli
