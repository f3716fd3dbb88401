/*
 * Wraps the cardjob parsing and refusal checks for the command line: a parse error ends the
 * command with status 2, and each refused value goes to standard error, prefixed with the command
 * name.
 */
#include "cli/settings_assignments.h"

#include <iostream>

#include "cli/messages.h"
#include "common/cardjob/card_settings.h"

namespace cli {

std::vector<devmode::FieldAssignment> ParseAssignments(const std::vector<std::string>& texts) {
  std::string error;
  auto assignments = cardjob::ParseAssignments(texts, &error);
  if (!assignments) Fail(error, 2);
  // Moves the vector out of the optional instead of copying it.
  return std::move(*assignments);
}

bool ReportRefused(const std::vector<std::string>& texts,
                   const std::vector<devmode::FieldAssignment>& assignments,
                   const devmode::SettingsRecord& merged) {
  const std::vector<std::string> refused = cardjob::Refused(texts, assignments, merged);
  for (const std::string& problem : refused) std::cerr << CommandName() << ": " << problem << "\n";
  return !refused.empty();
}

}  // namespace cli
