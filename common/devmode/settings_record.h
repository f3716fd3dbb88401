// One settings record in either form, held as its bytes. Fields are read and
// written at explicit offsets in little-endian order; callers name fields by
// their wide-form offset (settings_layout.h) and the record maps that onto its
// own form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/devmode/settings_layout.h"

namespace devmode {

// Where a wide-form offset lies in a record of the given form.
std::size_t PhysicalOffset(Form form, std::size_t wide_offset);

class SettingsRecord {
 public:
  explicit SettingsRecord(Form form = Form::Wide) : form_(form) {}

  Form form() const { return form_; }
  std::size_t size() const { return RecordSize(form_); }
  std::span<std::uint8_t> bytes() { return {bytes_.data(), size()}; }
  std::span<const std::uint8_t> bytes() const { return {bytes_.data(), size()}; }

  std::uint16_t U16(std::size_t wide_offset) const;
  std::int16_t I16(std::size_t wide_offset) const {
    return static_cast<std::int16_t>(U16(wide_offset));
  }
  std::uint32_t U32(std::size_t wide_offset) const;
  std::int32_t I32(std::size_t wide_offset) const {
    return static_cast<std::int32_t>(U32(wide_offset));
  }
  void SetU16(std::size_t wide_offset, std::uint16_t v);
  void SetI16(std::size_t wide_offset, std::int16_t v) {
    SetU16(wide_offset, static_cast<std::uint16_t>(v));
  }
  void SetU32(std::size_t wide_offset, std::uint32_t v);
  void SetI32(std::size_t wide_offset, std::int32_t v) {
    SetU32(wide_offset, static_cast<std::uint32_t>(v));
  }

  // The two public names (dmDeviceName, dmFormName) are 32 characters of the
  // form's width; the private texts are always 16-bit.
  std::u16string Name(std::size_t wide_offset) const;
  void SetName(std::size_t wide_offset, std::u16string_view text);
  std::u16string WText(std::size_t wide_offset, std::size_t chars) const;
  void SetWText(std::size_t wide_offset, std::size_t chars, std::u16string_view text);

  // Raw access for field-by-field copies between records of the same form.
  std::uint8_t* At(std::size_t wide_offset) {
    return bytes_.data() + PhysicalOffset(form_, wide_offset);
  }
  const std::uint8_t* At(std::size_t wide_offset) const {
    return bytes_.data() + PhysicalOffset(form_, wide_offset);
  }

  bool operator==(const SettingsRecord& other) const {
    return form_ == other.form_ && bytes_ == other.bytes_;
  }

 private:
  Form form_;
  std::array<std::uint8_t, kWideRecordSize> bytes_{};
};

}  // namespace devmode
