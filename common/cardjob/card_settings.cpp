#include "common/cardjob/card_settings.h"

#include <algorithm>

#include "common/devmode/field_assign.h"
#include "common/devmode/settings_merge.h"
#include "common/protocol/ribbons.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/gdi/printer_dc.h"

namespace cardjob {
namespace {

// The card list is the driver's own business; a job never resolves forms
// itself.
const devmode::FormResolver kNoResolve = [](devmode::SettingsRecord&) { return true; };

std::string LastErrorText() { return platform::ErrorText(GetLastError()); }

}  // namespace

ChoiceTable RibbonChoices() {
  ChoiceTable table;
  for (std::int32_t i = 0; i < common::ribbons::kRibbonCount; ++i)
    table.emplace_back(common::ribbons::kRibbons[i].shortName, "ribbonType=" + std::to_string(i));
  for (std::int32_t i = 0; i < common::ribbons::kRibbonCount; ++i)
    table.emplace_back(std::to_string(i), "ribbonType=" + std::to_string(i));
  return table;
}

ChoiceTable DitherChoices() { return {{"graphics", "resinDither=0"}, {"photo", "resinDither=1"}}; }

ChoiceTable CardChoices() { return {{"CR-80", "0"}, {"CR-79", "1"}}; }

std::optional<std::string> Lookup(const std::string& value, const ChoiceTable& table) {
  for (const auto& [name, setting] : table) {
    if (value == name) return setting;
  }
  return std::nullopt;
}

std::string Names(const ChoiceTable& table) {
  std::string names;
  for (const auto& entry : table) names += (names.empty() ? "" : ", ") + entry.first;
  return names;
}

std::vector<std::string> CardAssignments(int index) {
  // The paper number picks the card-list entry ahead of any stored form.
  return {"cardSizeIndex=" + std::to_string(index), "dmPaperSize=" + std::to_string(257 + index)};
}

std::optional<devmode::SettingsRecord> BaseSettings(HANDLE printer, const std::u16string& name,
                                                    std::string* error) {
  devmode::SettingsRecord record(devmode::Form::Wide);
  const std::vector<std::uint8_t> stored = platform::gdi::PrinterDefaultSettings(printer);
  if (stored.size() == record.size()) {
    std::copy(stored.begin(), stored.end(), record.bytes().begin());
    return record;
  }
  if (!devmode::BuildDefaultSettings(kNoResolve, record, name)) {
    *error = "cannot build the settings: " + LastErrorText();
    return std::nullopt;
  }
  return record;
}

Applied ApplySettings(const std::vector<std::string>& texts, const std::u16string& name,
                      devmode::SettingsRecord& record, std::vector<std::string>* problems) {
  std::vector<devmode::FieldAssignment> assignments;
  for (const std::string& text : texts) {
    std::string error;
    auto a = devmode::ParseAssignment(text, &error);
    if (!a) {
      problems->push_back(error);
      return Applied::kUnreadable;
    }
    devmode::ApplyAssignment(record, *a);
    assignments.push_back(std::move(*a));
  }
  devmode::SettingsRecord merged(devmode::Form::Wide);
  if (!devmode::BuildDefaultSettings(kNoResolve, merged, name) ||
      !devmode::MergeSettings(kNoResolve, merged, record.bytes())) {
    problems->push_back("cannot merge the settings: " + LastErrorText());
    return Applied::kRefused;
  }
  bool refused = false;
  for (std::size_t i = 0; i < assignments.size(); ++i) {
    const auto& a = assignments[i];
    if (devmode::AssignmentHeld(merged, a)) continue;
    refused = true;
    problems->push_back(texts[i] + " refused: " + std::string(a.field->name) + " accepts " +
                        devmode::DescribeAccepted(*a.field, a.index) + "; it stays " +
                        devmode::FormatField(merged, *a.field, a.index));
  }
  return refused ? Applied::kRefused : Applied::kAll;
}

}  // namespace cardjob
