/*
 * Turns a card job's friendly choices into settings-field assignment texts, and checks those
 * assignments by writing them into a settings record and running the driver's default build and
 * merge over it. BaseSettings picks the starting record: the stored bytes when they are exactly
 * one wide record long, else freshly built model defaults. ApplySettings parses every text before
 * writing any, so one unreadable text stops the job with nothing applied. It then applies them in
 * order, merges the result over fresh defaults, and reports each assignment the merged record does
 * not hold. Building and merging both use a resolver that returns true and leaves the record
 * untouched.
 */
#include "common/cardjob/card_settings.h"

#include <algorithm>

#include "common/devmode/field_assign.h"
#include "common/devmode/settings_merge.h"
#include "common/protocol/ribbons.h"
#include "platform/base/error_reason.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace cardjob {
namespace {

// The card list is the driver's own business; a job never resolves forms
// itself.
const devmode::FormResolver kNoResolve = [](devmode::SettingsRecord&) { return true; };

// Describes the last-error code of the failed default build; it runs straight after that failure
// so no other call replaces the code first.
std::string LastErrorText() { return platform::ErrorText(GetLastError()); }

// Whether a later assignment writes the same field element: only the last
// value written is the one asked for.
bool OverwrittenLater(const std::vector<devmode::FieldAssignment>& assignments, std::size_t i) {
  // Only later entries are searched, so for a field element given twice, every entry but the last
  // is skipped and the last one alone is checked.
  for (std::size_t later = i + 1; later < assignments.size(); ++later) {
    if (assignments[later].field == assignments[i].field &&
        assignments[later].index == assignments[i].index)
      return true;
  }
  return false;
}

}  // namespace

// Short names come first and numbers after, so the table has two entries per ribbon; e.g. "KO" and
// "4" both give "ribbonType=4".
ChoiceTable RibbonChoices() {
  ChoiceTable table;
  for (std::int32_t i = 0; i < common::ribbons::kRibbonCount; ++i)
    table.emplace_back(common::ribbons::kRibbons[i].shortName, "ribbonType=" + std::to_string(i));
  for (std::int32_t i = 0; i < common::ribbons::kRibbonCount; ++i)
    table.emplace_back(std::to_string(i), "ribbonType=" + std::to_string(i));
  return table;
}

ChoiceTable DitherChoices() { return {{"graphics", "resinDither=0"}, {"photo", "resinDither=1"}}; }

// Unlike the other tables, the setting here is a bare list index ("0", "1"), not an assignment
// text.
ChoiceTable CardChoices() { return {{"CR-80", "0"}, {"CR-79", "1"}}; }

// Exact, case-sensitive match; with duplicate names the first entry wins.
std::optional<std::string> Lookup(const std::string& value, const ChoiceTable& table) {
  for (const auto& [name, setting] : table) {
    if (value == name) return setting;
  }
  return std::nullopt;
}

// The separator goes before every name after the first, e.g. DitherChoices gives "graphics,
// photo"; an empty table gives an empty string.
std::string Names(const ChoiceTable& table) {
  std::string names;
  for (const auto& entry : table) names += (names.empty() ? "" : ", ") + entry.first;
  return names;
}

// Index 1 gives cardSizeIndex=1 and dmPaperSize=258; the index is not range-checked here, though
// the table accepts only 0..1 for cardSizeIndex.
std::vector<std::string> CardAssignments(int index) {
  // The paper number picks the card-list entry ahead of any stored form.
  return {"cardSizeIndex=" + std::to_string(index), "dmPaperSize=" + std::to_string(257 + index)};
}

// Stored bytes are taken only when their length equals a wide record exactly; an empty span or any
// shorter or longer one falls back to the model defaults, and the copied bytes are not otherwise
// checked.
std::optional<devmode::SettingsRecord> BaseSettings(std::span<const std::uint8_t> stored,
                                                    const std::u16string& name,
                                                    std::string* error) {
  devmode::SettingsRecord record(devmode::Form::Wide);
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

// Stops at the first text that fails, leaving ParseAssignment's message in *error and dropping the
// list built so far.
std::optional<std::vector<devmode::FieldAssignment>> ParseAssignments(
    const std::vector<std::string>& texts, std::string* error) {
  std::vector<devmode::FieldAssignment> assignments;
  for (const std::string& text : texts) {
    auto a = devmode::ParseAssignment(text, error);
    if (!a) return std::nullopt;
    assignments.push_back(std::move(*a));
  }
  return assignments;
}

std::vector<std::string> Refused(const std::vector<std::string>& texts,
                                 const std::vector<devmode::FieldAssignment>& assignments,
                                 const devmode::SettingsRecord& merged) {
  std::vector<std::string> problems;
  // Texts and assignments are paired by position, so texts must be the very list the assignments
  // were parsed from.
  for (std::size_t i = 0; i < assignments.size(); ++i) {
    const auto& a = assignments[i];
    if (OverwrittenLater(assignments, i) || devmode::AssignmentHeld(merged, a)) continue;
    problems.push_back(texts[i] + " refused: " + std::string(a.field->name) + " accepts " +
                       devmode::DescribeAccepted(*a.field, a.index) + "; it stays " +
                       devmode::FormatField(merged, *a.field, a.index));
  }
  return problems;
}

Applied ApplySettings(const std::vector<std::string>& texts, const std::u16string& name,
                      devmode::SettingsRecord& record, std::vector<std::string>* problems,
                      devmode::SettingsRecord* merged) {
  std::string error;
  const auto assignments = ParseAssignments(texts, &error);
  if (!assignments) {
    problems->push_back(error);
    return Applied::kUnreadable;
  }
  // Values go raw into the caller's record in order, so a later assignment to the same element
  // overwrites an earlier one; the record stays changed even when the merge below fails.
  for (const auto& a : *assignments) devmode::ApplyAssignment(record, a);
  // The merge starts from fresh defaults and takes the record's bytes over them, so result shows
  // what of the record would be taken.
  devmode::SettingsRecord result(devmode::Form::Wide);
  if (!devmode::BuildDefaultSettings(kNoResolve, result, name) ||
      !devmode::MergeSettings(kNoResolve, result, record.bytes())) {
    problems->push_back("cannot merge the settings: " + platform::ErrorReason(GetLastError()));
    return Applied::kUnmerged;
  }
  // *merged is written only after a successful merge, and before the refusals are counted.
  if (merged) *merged = result;
  const std::vector<std::string> refused = Refused(texts, *assignments, result);
  problems->insert(problems->end(), refused.begin(), refused.end());
  return refused.empty() ? Applied::kAll : Applied::kRefused;
}

}  // namespace cardjob
