/*
 * Maps offsets given in the wide layout onto a record of either form, then reads and writes
 * little-endian numbers and texts at them. Every accessor goes through At, which adds
 * PhysicalOffset to the start of the byte array. In the narrow form only the two public names and
 * the fields between and after them move, and each name is stored one byte per character.
 */
#include "common/devmode/settings_record.h"

#include <algorithm>

#include "platform/base/byte_order.h"

namespace devmode {

std::size_t PhysicalOffset(Form form, std::size_t wide_offset) {
  if (form == Form::Wide) return wide_offset;
  // The private part has the same layout in both forms, so it only shifts by the difference of the
  // public sizes.
  if (wide_offset >= kWidePublicSize) return wide_offset - kWidePublicSize + kNarrowPublicSize;
  // Narrow names take one byte per character, so everything after a name
  // moves up by half the name's wide size.
  if (wide_offset < off::kSpecVersion) return wide_offset / 2;
  if (wide_offset < off::kFormName) return wide_offset - 32;
  // Inside the form name, halve the distance from its start and add 70, where the narrow form name
  // begins; for example, wide kFormName+10 gives 75.
  if (wide_offset < off::kFormName + 2 * kNameChars) return (wide_offset - off::kFormName) / 2 + 70;
  // After both names the narrow form is 64 bytes shorter, 32 for each name.
  return wide_offset - 64;
}

std::uint16_t SettingsRecord::U16(std::size_t o) const { return platform::LoadLE16(At(o)); }
std::uint32_t SettingsRecord::U32(std::size_t o) const { return platform::LoadLE32(At(o)); }
void SettingsRecord::SetU16(std::size_t o, std::uint16_t v) { platform::StoreLE16(At(o), v); }
void SettingsRecord::SetU32(std::size_t o, std::uint32_t v) { platform::StoreLE32(At(o), v); }

std::u16string SettingsRecord::Name(std::size_t o) const {
  if (form_ == Form::Wide) return WText(o, kNameChars);
  const std::uint8_t* p = At(o);
  std::u16string out;
  for (std::size_t i = 0; i < kNameChars && p[i] != 0; ++i) out.push_back(p[i]);
  return out;
}

void SettingsRecord::SetName(std::size_t o, std::u16string_view text) {
  if (form_ == Form::Wide) return SetWText(o, kNameChars, text);
  std::uint8_t* p = At(o);
  std::fill_n(p, kNameChars, 0);
  // Names this driver writes are card and device names; characters beyond
  // 8 bits become '?' rather than a truncated code.
  for (std::size_t i = 0; i < text.size() && i < kNameChars; ++i) {
    p[i] = text[i] < 0x100 ? static_cast<std::uint8_t>(text[i]) : '?';
  }
}

std::u16string SettingsRecord::WText(std::size_t o, std::size_t chars) const {
  const std::uint8_t* p = At(o);
  std::u16string out;
  for (std::size_t i = 0; i < chars; ++i) {
    char16_t c = platform::LoadLE16(p + 2 * i);
    if (c == 0) break;
    out.push_back(c);
  }
  return out;
}

void SettingsRecord::SetWText(std::size_t o, std::size_t chars, std::u16string_view text) {
  std::uint8_t* p = At(o);
  std::fill_n(p, 2 * chars, 0);
  for (std::size_t i = 0; i < text.size() && i < chars; ++i) {
    platform::StoreLE16(p + 2 * i, text[i]);
  }
}

}  // namespace devmode
