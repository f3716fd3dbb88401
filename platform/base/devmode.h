// Settings records cross the platform as opaque bytes: the system's public
// device-mode part followed by the driver's private part. Their layout belongs
// to the driver and is read field by field by whoever needs a field; the
// platform only needs the two length fields to copy a record whole.
#pragma once

#include <cstddef>

#include "platform/base/byte_order.h"
#include "platform/base/types.h"

struct DEVMODEW;  // wide form: 32 UTF-16 name characters, public part 220 bytes
struct DEVMODEA;  // narrow form: 32 8-bit name characters, public part 156 bytes

namespace platform {

inline constexpr std::size_t kDevmodeWSizeOffset = 68;  // dmSize, then dmDriverExtra
inline constexpr std::size_t kDevmodeASizeOffset = 36;

// Total bytes of a record (dmSize + dmDriverExtra); 0 for null.
inline std::size_t DevmodeSize(const DEVMODEW* dm) {
  if (!dm) return 0;
  auto* p = reinterpret_cast<const std::uint8_t*>(dm) + kDevmodeWSizeOffset;
  return std::size_t{LoadLE16(p)} + LoadLE16(p + 2);
}
inline std::size_t DevmodeSize(const DEVMODEA* dm) {
  if (!dm) return 0;
  auto* p = reinterpret_cast<const std::uint8_t*>(dm) + kDevmodeASizeOffset;
  return std::size_t{LoadLE16(p)} + LoadLE16(p + 2);
}

}  // namespace platform
