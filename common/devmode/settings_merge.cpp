/*
 * Merges an incoming settings record onto a target record, then resolves the result. The input is
 * copied and wrapped in an IncomingRecord. The public part is merged first: the paper fields by
 * their own rule, then each PublicRange field whose dmFields bit is set in both records. The
 * private part follows. It is taken only when the signature matches, and only for fields whose
 * tier the incoming record reaches; each field goes to a helper chosen by its rule. Rejected
 * values leave the target's value in place.
 */
#include "common/devmode/settings_merge.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/devmode/incoming_record.h"
#include "common/devmode/settings_fields.h"
#include "platform/base/byte_order.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace devmode {
namespace {

struct Tier {
  std::uint16_t version;
  std::size_t extra;
};
// Ascending pairs of minimum driver version and minimum private size. For example, version 0x0140
// with 800 private bytes meets the first four entries and stops at 0x0150, giving tier 3.
constexpr Tier kTiers[] = {{0x0100, 248}, {0x0110, 288},  {0x0120, 384},
                           {0x0140, 768}, {0x0150, 1120}, {0x0153, 1120}};
// Index of {0x0153, 1120}. A record reaching only index 4 predates the back heat values.
constexpr int kBackHeatTier = 5;

// Highest tier the incoming private part reaches; -1 when it is ignored.
int ReachedTier(const IncomingRecord& in) {
  const std::uint8_t* sig = in.Field(off::kSignature, 4);
  // A short record (null signature) or a wrong signature yields -1.
  if (!sig || platform::LoadLE32(sig) != kSignatureValue) return -1;
  int reached = -1;
  for (const Tier& t : kTiers) {
    // Stops at the first tier that is not met, so later tiers never count past a missed one.
    if (in.driver_version() < t.version || in.private_size() < t.extra) break;
    ++reached;
  }
  return reached;
}

std::size_t NameBytes(Form form) { return form == Form::Wide ? 2 * kNameChars : kNameChars; }

void MergePaper(SettingsRecord& t, const IncomingRecord& in, std::uint32_t both_fields) {
  std::optional<std::int64_t> length = in.I16(off::kPaperLength);
  std::optional<std::int64_t> width = in.I16(off::kPaperWidth);
  std::optional<std::int64_t> size = in.I16(off::kPaperSize);
  const std::uint8_t* name = in.Field(off::kFormName, NameBytes(t.form()));

  bool took_lengths = (in.fields() & DM_PAPERLENGTH) && (in.fields() & DM_PAPERWIDTH) && length &&
                      width && *length > 0 && *width > 0;
  bool took_size = (both_fields & DM_PAPERSIZE) && size && *size != 0;
  bool took_name = (both_fields & DM_FORMNAME) && name &&
                   (t.form() == Form::Wide ? platform::LoadLE16(name) != 0 : name[0] != 0);
  // When nothing is taken, the target's paper fields stay as they were. Otherwise all three are
  // rewritten, and the parts not taken are zeroed.
  if (!took_lengths && !took_size && !took_name) return;

  if (took_lengths) {
    t.SetI16(off::kPaperLength, static_cast<std::int16_t>(*length));
    t.SetI16(off::kPaperWidth, static_cast<std::int16_t>(*width));
    // The invariant check requires these bits to be gone by the time MergeSettings finishes.
    t.SetU32(off::kFields, t.U32(off::kFields) | DM_PAPERLENGTH | DM_PAPERWIDTH);
  } else {
    t.SetI16(off::kPaperLength, 0);
    t.SetI16(off::kPaperWidth, 0);
  }
  t.SetI16(off::kPaperSize, took_size ? static_cast<std::int16_t>(*size) : 0);
  std::uint8_t* dst = t.At(off::kFormName);
  if (took_name) {
    std::copy_n(name, NameBytes(t.form()), dst);
  } else {
    std::fill_n(dst, NameBytes(t.form()), 0);
  }
}

void MergePublic(SettingsRecord& t, const IncomingRecord& in) {
  std::uint32_t both = t.U32(off::kFields) & in.fields();
  MergePaper(t, in, both);
  for (const FieldDef& f : AllFields()) {
    if (f.rule != Rule::PublicRange || !(both & f.dm_bit)) continue;
    const std::uint8_t* p = in.Field(f.offset, SlotWidth(f));
    // Public fields have a single slot, so slot 0 is the only one checked.
    if (p && SlotAccepts(f, 0, LoadSlot(p, f))) StoreSlot(t.At(f.offset), f, LoadSlot(p, f));
  }
}

void MergeCustomPair(SettingsRecord& t, const IncomingRecord& in) {
  const FieldDef* w = FindField("customWidth");
  const FieldDef* l = FindField("customLength");
  const std::uint8_t* pw = in.Field(w->offset, 4);
  const std::uint8_t* pl = in.Field(l->offset, 4);
  if (!pw || !pl) return;
  std::int64_t width = LoadSlot(pw, *w);
  std::int64_t length = LoadSlot(pl, *l);
  // Both accepted: both are taken. Both 0: both are reset. Any other mix, such as one accepted and
  // one rejected, leaves both target values unchanged.
  if (SlotAccepts(*w, 0, width) && SlotAccepts(*l, 0, length)) {
    StoreSlot(t.At(w->offset), *w, width);
    StoreSlot(t.At(l->offset), *l, length);
  } else if (width == 0 && length == 0) {
    StoreSlot(t.At(w->offset), *w, 0);
    StoreSlot(t.At(l->offset), *l, 0);
  }
}

void MergePath(SettingsRecord& t, const IncomingRecord& in, const FieldDef& f) {
  const std::uint8_t* p = in.Field(f.offset, 2 * f.count);
  if (!p || platform::LoadLE16(p) == 0) return;
  // The first character is already known to be non-zero, so the scan for the terminator starts at
  // 1. For "AB" it stops at 2, and 6 bytes are copied after the field is zeroed.
  std::size_t end = 1;
  while (end < f.count && platform::LoadLE16(p + 2 * end) != 0) ++end;
  if (end == f.count) return;  // not terminated within its characters
  std::uint8_t* dst = t.At(f.offset);
  std::fill_n(dst, 2 * f.count, 0);
  std::copy_n(p, 2 * (end + 1), dst);
}

void MergeSlots(SettingsRecord& t, const IncomingRecord& in, const FieldDef& f) {
  for (std::size_t s = 0; s < SlotCount(f); ++s) {
    const std::uint8_t* p = in.Field(SlotOffset(f, s), SlotWidth(f));
    if (!p) continue;
    std::int64_t v = LoadSlot(p, f);
    if (SlotAccepts(f, s, v)) StoreSlot(t.At(SlotOffset(f, s)), f, v);
  }
}

void MergePicture(SettingsRecord& t, const IncomingRecord& in) {
  const std::uint8_t* p = in.Field(off::kPictureControls, 2 * kPictureControlCount);
  if (!p) return;
  std::array<std::int16_t, kPictureControlCount> target{}, incoming{};
  ReadPictureControls(t, target);
  for (std::size_t i = 0; i < incoming.size(); ++i) {
    incoming[i] = static_cast<std::int16_t>(platform::LoadLE16(p + 2 * i));
  }
  // Only elements that pass their own entry's rule overwrite the target's current values.
  ValidatePictureControls(target, incoming);
  WritePictureControls(t, target);
}

void MergePrivate(SettingsRecord& t, const IncomingRecord& in) {
  int tier = ReachedTier(in);
  if (tier < 0) return;
  for (const FieldDef& f : AllFields()) {
    // Public-tier fields are merged by MergePublic; fields above the reached tier are skipped.
    if (f.tier == kPublicTier || f.tier > tier) continue;
    switch (f.rule) {
      case Rule::AsIs:
      case Rule::Range:
      case Rule::ZeroOnly:
      case Rule::TrackFormat:
      case Rule::RectCoord: MergeSlots(t, in, f); break;
      case Rule::RangeOrUnset:
        // Any RangeOrUnset entry with first_index 0 merges the whole picture block once; later
        // entries of the split array do nothing.
        if (f.first_index == 0) MergePicture(t, in);
        break;
      case Rule::CustomPair:
        // The pair is merged once, at the width entry.
        if (f.offset == off::kCustomWidth) MergeCustomPair(t, in);
        break;
      case Rule::Path: MergePath(t, in, f); break;
      default: break;  // fixed, derived or never taken
    }
  }
  // Records from before the back-side heat values existed: the back prints
  // with the front's heat.
  if (tier == kBackHeatTier - 1) {
    // Runs after the front heat is merged, so the back copies the front's merged values.
    for (std::size_t i = 0; i < 8; ++i) {
      const FieldDef* front = FindField("resinHeatFront", i);
      std::size_t slot = i - front->first_index;
      t.SetI32(off::kResinHeatBack + 4 * i, t.I32(SlotOffset(*front, slot)));
    }
  }
}

}  // namespace

void ReadPictureControls(const SettingsRecord& record, PictureControls out) {
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = record.I16(off::kPictureControls + 2 * i);
}

void WritePictureControls(SettingsRecord& record, ConstPictureControls block) {
  for (std::size_t i = 0; i < block.size(); ++i)
    record.SetI16(off::kPictureControls + 2 * i, block[i]);
}

void ValidatePictureControls(PictureControls target, ConstPictureControls incoming) {
  for (std::size_t i = 0; i < target.size(); ++i) {
    const FieldDef* f = FindField("pictureControls", i);
    // The slot is the element's position within its entry; an element with no entry keeps the
    // target value.
    if (f && SlotAccepts(*f, i - f->first_index, incoming[i])) target[i] = incoming[i];
  }
}

bool MergeSettings(const FormResolver& resolve, SettingsRecord& target,
                   std::span<const std::uint8_t> incoming) {
  // A private copy, so merging a record onto itself reads stable input.
  std::vector<std::uint8_t> copy(incoming.begin(), incoming.end());
  IncomingRecord in(target.form(), copy);
  // Fails before the target is changed when the input is empty or unusable.
  if (incoming.empty() || !in.usable()) return platform::Fail(ERROR_INVALID_PARAMETER);
  MergePublic(target, in);
  MergePrivate(target, in);
  // MergeSettings returns what resolution returns.
  return ResolveSettings(resolve, target);
}

}  // namespace devmode
