#include "cli/settings_assignments.h"

#include <iostream>

#include "cli/messages.h"

namespace cli {
namespace {

bool SameElement(const devmode::FieldAssignment& a, const devmode::FieldAssignment& b) {
  return a.field == b.field && a.index == b.index;
}

}  // namespace

std::vector<devmode::FieldAssignment> ParseAssignments(const std::vector<std::string>& texts) {
  std::vector<devmode::FieldAssignment> assignments;
  for (const std::string& text : texts) {
    std::string error;
    auto a = devmode::ParseAssignment(text, &error);
    if (!a) Fail(error, 2);
    assignments.push_back(std::move(*a));
  }
  return assignments;
}

bool ReportRefused(const std::vector<std::string>& texts,
                   const std::vector<devmode::FieldAssignment>& assignments,
                   const devmode::SettingsRecord& merged) {
  bool refused = false;
  for (std::size_t i = 0; i < assignments.size(); ++i) {
    const auto& a = assignments[i];
    bool overwritten = false;
    for (std::size_t later = i + 1; later < assignments.size() && !overwritten; ++later)
      overwritten = SameElement(a, assignments[later]);
    if (overwritten || devmode::AssignmentHeld(merged, a)) continue;
    std::cerr << CommandName() << ": " << texts[i] << " refused: " << a.field->name << " accepts "
              << devmode::DescribeAccepted(*a.field, a.index) << "; it stays "
              << devmode::FormatField(merged, *a.field, a.index) << "\n";
    refused = true;
  }
  return refused;
}

}  // namespace cli
