/*
 * Wraps a settings record that came from outside without copying it. The constructor reads the
 * size, driver-extra, version and dmFields words at the form's own offsets. It then splits the
 * bytes into a public part of at most dmSize bytes and a private part, after it, of at most
 * dmDriverExtra bytes. Field maps a wide-form offset into the part it falls in and returns null
 * unless every byte asked for is there.
 */
#include "common/devmode/incoming_record.h"

#include <algorithm>

#include "common/devmode/settings_record.h"
#include "platform/base/byte_order.h"

namespace devmode {

IncomingRecord::IncomingRecord(Form form, std::span<const std::uint8_t> bytes) : form_(form) {
  platform::ByteReader r(bytes);
  std::size_t size_at = PhysicalOffset(form, off::kSize);
  std::uint16_t dm_size = r.LE16(size_at);
  std::uint16_t extra = r.LE16(size_at + 2);
  driver_version_ = r.LE16(PhysicalOffset(form, off::kDriverVersion));
  fields_ = r.LE32(PhysicalOffset(form, off::kFields));
  usable_ = r.ok() && dm_size >= PhysicalOffset(form, off::kFields) + 4;
  if (!usable_) return;
  std::size_t pub = std::min<std::size_t>(dm_size, bytes.size());
  public_ = bytes.first(pub);
  if (dm_size < bytes.size()) {
    private_ = bytes.subspan(dm_size, std::min<std::size_t>(extra, bytes.size() - dm_size));
  }
}

const std::uint8_t* IncomingRecord::Field(std::size_t wide_offset, std::size_t width) const {
  if (!usable_) return nullptr;
  if (wide_offset >= kWidePublicSize) {
    std::size_t o = wide_offset - kWidePublicSize;
    // Offsets from kWidePublicSize on belong to the private part and are counted from its start,
    // whatever the form.
    return o + width <= private_.size() ? private_.data() + o : nullptr;
  }
  std::size_t o = PhysicalOffset(form_, wide_offset);
  return o + width <= public_.size() ? public_.data() + o : nullptr;
}

std::optional<std::int64_t> IncomingRecord::I16(std::size_t wide_offset) const {
  const std::uint8_t* p = Field(wide_offset, 2);
  if (!p) return std::nullopt;
  return static_cast<std::int16_t>(platform::LoadLE16(p));
}

}  // namespace devmode
