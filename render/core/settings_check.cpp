/*
 * Checks the settings merge for one form against an incoming record, returning an empty string
 * when all checks pass, else a description of the first problem. It builds defaults and merges the
 * input. A refused merge must leave the defaults untouched, and an accepted result must pass
 * CheckSettingsInvariants. Merging the result onto itself must leave every field except the
 * derived and paper ones byte for byte the same.
 */
#include "render/core/settings_check.h"

#include <algorithm>

#include "common/devmode/settings_fields.h"
#include "common/devmode/settings_invariants.h"
#include "common/devmode/settings_merge.h"
#include "platform/base/errors.h"
#include "render/core/card_forms.h"

namespace render {

std::string MergeAndCheck(devmode::Form form, std::span<const std::uint8_t> incoming) {
  MemoryFormSource forms;  // the shipped card list
  // Captures forms by reference, so it is used only within this call.
  devmode::FormResolver resolve = [&forms](devmode::SettingsRecord& r) {
    return ResolveForm(forms, r);
  };
  devmode::SettingsRecord target(form);
  if (!devmode::BuildDefaultSettings(resolve, target, u"Fuzz")) return "defaults do not resolve";
  const devmode::SettingsRecord defaults = target;
  if (!devmode::MergeSettings(resolve, target, incoming)) {
    // A refusal passes only if the record still equals the defaults.
    return target == defaults ? "" : "a refused merge changed the record";
  }
  std::string fault = devmode::CheckSettingsInvariants(target);
  if (!fault.empty()) return fault;
  // Merging the result onto itself changes nothing but the derived form fields.
  devmode::SettingsRecord again = target;
  if (!devmode::MergeSettings(resolve, again, target.bytes())) return "merge of itself failed";
  for (const devmode::FieldDef& f : devmode::AllFields()) {
    if (f.rule == devmode::Rule::Derived || f.rule == devmode::Rule::Paper) continue;
    for (std::size_t s = 0; s < devmode::SlotCount(f); ++s) {
      std::size_t at = devmode::SlotOffset(f, s);
      // Compares SlotWidth bytes at each slot of the field.
      if (!std::equal(target.At(at), target.At(at) + devmode::SlotWidth(f), again.At(at))) {
        return std::string(f.name) + " changed when merged onto itself";
      }
    }
  }
  return {};
}

}  // namespace render
