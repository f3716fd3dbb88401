/*
 * Walks every scalar slot of every field in the table and checks it against the field's rule.
 * Fixed slots must equal their default, except the size word, which must equal the form's public
 * size. Ranged rules must pass SlotAccepts, and custom sizes may also be 0. After the slots, it
 * checks the cross-field rules and returns the first failure as text such as "customWidth[0] = 5".
 */
#include "common/devmode/settings_invariants.h"

#include "common/devmode/settings_fields.h"

namespace devmode {

std::string CheckSettingsInvariants(const SettingsRecord& r) {
  for (const FieldDef& f : AllFields()) {
    for (std::size_t s = 0; s < SlotCount(f); ++s) {
      std::int64_t v = LoadSlot(r.At(SlotOffset(f, s)), f);
      bool ok = true;
      switch (f.rule) {
        case Rule::Fixed:
          if (f.offset == off::kSize) {
            ok = v == static_cast<std::int64_t>(PublicSize(r.form()));
          } else {
            ok = v == SlotDefault(f, s);
          }
          break;
        case Rule::Range:
        case Rule::RangeOrUnset:
        case Rule::ZeroOnly:
        case Rule::TrackFormat:
        case Rule::RectCoord:
        case Rule::PublicRange: ok = SlotAccepts(f, s, v); break;
        case Rule::CustomPair: ok = v == 0 || SlotAccepts(f, s, v); break;
        default: break;
      }
      if (!ok) return std::string(f.name) + "[" + std::to_string(s) + "] = " + std::to_string(v);
    }
  }
  if (r.U32(off::kFormNamePtr) != 0) return "formNamePtr is not 0";
  if (r.U32(off::kFields) & (DM_PAPERLENGTH | DM_PAPERWIDTH))
    return "paper lengths left in dmFields";
  if (r.U32(off::kCardSizeIndex) != r.U32(off::kFormIndex))
    return "cardSizeIndex differs from formIndex";
  std::int16_t paper = r.I16(off::kPaperSize);
  // A card paper value such as 259 must name form index 2; values below 257 are not tied to
  // formIndex.
  if (paper >= kFirstCardPaper &&
      paper - kFirstCardPaper != static_cast<std::int64_t>(r.U32(off::kFormIndex))) {
    return "dmPaperSize does not name formIndex";
  }
  return {};
}

}  // namespace devmode
