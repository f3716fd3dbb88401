#include <algorithm>

#include "common/devmode/settings_fields.h"
#include "common/devmode/settings_merge.h"
#include "platform/base/byte_order.h"

namespace devmode {

void DefaultPictureControls(PictureControls block) {
  for (std::size_t i = 0; i < block.size(); ++i) {
    const FieldDef* f = FindField("pictureControls", i);
    block[i] = static_cast<std::int16_t>(f ? f->unset : 0);
  }
}

void DefaultColorAdjustment(SettingsRecord& record) {
  // COLORADJUSTMENT: size, flags, illuminant, RGB gammas, reference black and
  // white, then contrast, brightness, colourfulness and tint at 0.
  constexpr std::uint16_t kValues[12] = {24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
  std::uint8_t* p = record.At(off::kColorAdjustment);
  for (std::size_t i = 0; i < 12; ++i) platform::StoreLE16(p + 2 * i, kValues[i]);
}

bool BuildDefaultSettings(const FormResolver& resolve, SettingsRecord& target,
                          std::u16string_view device_name) {
  target = SettingsRecord(target.form());
  for (const FieldDef& f : AllFields()) {
    for (std::size_t s = 0; s < SlotCount(f); ++s) {
      StoreSlot(target.At(SlotOffset(f, s)), f, SlotDefault(f, s));
    }
  }
  target.SetU16(off::kSize, static_cast<std::uint16_t>(PublicSize(target.form())));
  target.SetName(off::kDeviceName, device_name.substr(0, std::min(device_name.size(), kNameChars)));
  DefaultColorAdjustment(target);
  return ResolveSettings(resolve, target);
}

bool ResolveSettings(const FormResolver& resolve, SettingsRecord& record) {
  if (resolve && !resolve(record)) return false;
  // The resolution table has one entry; any other index counts as entry 0.
  record.SetI16(off::kPrintQuality, static_cast<std::int16_t>(kOrvaneModel.resolutionX));
  record.SetI16(off::kYResolution, static_cast<std::int16_t>(kOrvaneModel.resolutionY));
  record.SetU32(off::kICMMethod, 1);
  // The record outlives any pointer we could put here.
  record.SetU32(off::kFormNamePtr, 0);
  return true;
}

}  // namespace devmode
