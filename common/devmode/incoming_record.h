// Bounds-checked view of a settings record that came from outside. The public
// part ends at the record's own dmSize and the private part is at most its
// dmDriverExtra bytes; a field is only read when it lies wholly inside the
// part it belongs to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "common/devmode/settings_layout.h"

namespace devmode {

class IncomingRecord {
 public:
  IncomingRecord(Form form, std::span<const std::uint8_t> bytes);

  // False when the record cannot even carry its size fields and dmFields.
  bool usable() const { return usable_; }
  std::uint16_t driver_version() const { return driver_version_; }
  std::size_t private_size() const { return private_.size(); }
  std::uint32_t fields() const { return fields_; }

  // Pointer to `width` bytes at a wide-form offset, or null when they lie
  // outside the record.
  const std::uint8_t* Field(std::size_t wide_offset, std::size_t width) const;

  std::optional<std::int64_t> I16(std::size_t wide_offset) const;

 private:
  Form form_;
  std::span<const std::uint8_t> public_;
  std::span<const std::uint8_t> private_;
  std::uint16_t driver_version_ = 0;
  std::uint32_t fields_ = 0;
  bool usable_ = false;
};

}  // namespace devmode
