// The length check every settings record from outside passes before any of
// its fields is used.
#pragma once

#include <cstddef>
#include <span>

#include "platform/base/devmode.h"
#include "platform/base/types.h"

namespace orvane {

inline constexpr std::size_t kNarrowPublicBytes = 156;
inline constexpr std::size_t kWidePublicBytes = 220;

// True when the buffer holds the public part of its form and everything the
// record's own dmSize + dmDriverExtra claim.
inline bool RecordFits(bool wide, std::span<const BYTE> record) {
  if (record.size() < (wide ? kWidePublicBytes : kNarrowPublicBytes)) return false;
  std::size_t claimed =
      wide ? platform::DevmodeSize(reinterpret_cast<const DEVMODEW*>(record.data()))
           : platform::DevmodeSize(reinterpret_cast<const DEVMODEA*>(record.data()));
  return claimed <= record.size();
}

}  // namespace orvane
