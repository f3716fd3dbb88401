/*
 * Reads one status report into a Maintenance value (ribbon percent, cards since the last cleaning,
 * cleaning interval, reminder mode) and renders it two ways: as two indented text lines and as
 * JSON fields. Each renderer calls Read on its own, so the toolbox profile is consulted once per
 * rendering. Cleaning counts as due once the card count reaches the interval, and a missing value
 * stays empty instead of becoming zero.
 */
#include "cli/maintenance_status.h"

#include <optional>

#include "toolbox/cleaning.h"
#include "toolbox/ribbon_info.h"

namespace cli {
namespace {

struct Maintenance {
  std::optional<int> ribbon_percent;
  std::optional<std::uint32_t> cards_since;  // none: not counted yet, or no card count
  std::uint32_t interval = 0;
  int reminder = 0;
};

Maintenance Read(const StatusReport& report) {
  Maintenance m;
  const ShownValue& ribbon = report.at(Shown::kRibbon);
  int percent = 0;
  // The percent is set only when the report knows the ribbon value and its text yields a number;
  // otherwise it stays empty and shows as "unknown".
  if (ribbon.known && toolbox::PercentRemainingIn(ribbon.text, &percent))
    m.ribbon_percent = percent;
  const toolbox::ToolboxProfile profile;
  const ShownValue& count = report.at(Shown::kCardCount);
  if (count.known)
    m.cards_since =
        toolbox::CardsSinceTakenBase(profile, report.printer, toolbox::kCleanCount, count.text);
  m.interval = toolbox::CleaningInterval();
  m.reminder = profile.GetInt(report.printer, toolbox::kCleanRemind, toolbox::kRemindWhenDue);
  return m;
}

// Modes 1 to 3 name fixed print counts, kRemindWhenDue reads "when due", and any other value,
// including unknown ones, reads "off".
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

std::string MaintenanceText(const StatusReport& report) {
  const Maintenance m = Read(report);
  std::string text = "  Ribbon left: " +
                     (m.ribbon_percent ? std::to_string(*m.ribbon_percent) + " %" : "unknown") +
                     "\n  Cleaning: ";
  if (!m.cards_since) {
    // The toolbox takes the count's start, and it runs only on a desktop.
    text += "not counted yet (the count starts with the next document printed on a desktop)";
  } else if (*m.cards_since >= m.interval) {
    text += "due now (" + std::to_string(*m.cards_since) + " cards since the last cleaning)";
  } else {
    // With an interval of 500 and 120 cards counted, this gives "due in 380 cards"; at 500 or more
    // the branch above says "due now" instead.
    text += "due in " + std::to_string(m.interval - *m.cards_since) + " cards";
  }
  return text + "; reminder " + ReminderWords(m.reminder) + "\n";
}

void AddMaintenance(const StatusReport& report, nlohmann::json& object) {
  const Maintenance m = Read(report);
  // Missing values become JSON null, so every key is present whether or not the printer reported
  // it.
  object["RibbonPercent"] = m.ribbon_percent ? nlohmann::json(*m.ribbon_percent) : nullptr;
  object["Cleaning"] = {{"cards_since", m.cards_since ? nlohmann::json(*m.cards_since) : nullptr},
                        {"interval", m.interval},
                        {"due", m.cards_since && *m.cards_since >= m.interval},
                        {"reminder", ReminderWords(m.reminder)}};
}

}  // namespace cli
