// Helpers shared by the settings tests: a minimal form resolver and field
// access by name.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string_view>

#include "common/devmode/field_assign.h"
#include "common/devmode/settings_merge.h"

namespace devmode::testing {

// Resolves to the card cardSizeIndex names, as the driver's resolver does for
// a record that asks for nothing else.
inline bool SimpleResolver(SettingsRecord& r) {
  std::uint32_t index = r.U32(off::kCardSizeIndex) > 1 ? 0 : r.U32(off::kCardSizeIndex);
  r.SetU32(off::kFormIndex, index);
  r.SetI16(off::kPaperSize, static_cast<std::int16_t>(kFirstCardPaper + index));
  r.SetU32(off::kFields, r.U32(off::kFields) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH));
  return true;
}

inline SettingsRecord Defaults(Form form = Form::Wide) {
  SettingsRecord r(form);
  BuildDefaultSettings(SimpleResolver, r, u"Orvane");
  return r;
}

// Sets NAME[.INDEX]=VALUE as it stands (no checks); aborts the test on a typo.
inline void Set(SettingsRecord& r, std::string_view assignment) {
  std::string error;
  auto a = ParseAssignment(assignment, &error);
  if (!a) throw std::runtime_error(error);
  ApplyAssignment(r, *a);
}

// Defaults with some fields set as they stand.
inline SettingsRecord With(std::initializer_list<const char*> assignments, Form form = Form::Wide) {
  SettingsRecord r = Defaults(form);
  for (const char* a : assignments) Set(r, a);
  return r;
}

inline std::string Get(const SettingsRecord& r, std::string_view name, std::size_t index = 0) {
  const FieldDef* f = FindField(name, index);
  if (!f) throw std::runtime_error("no field " + std::string(name));
  return FormatField(r, *f, index);
}

}  // namespace devmode::testing
