// Settings records cross between the wide and the narrow form: the two name
// fields change width (32 characters each), everything else is copied as it
// stands, the private part included.
#pragma once

#include <span>
#include <vector>

#include "platform/base/types.h"

namespace platform::spooler {

inline constexpr std::size_t kDevmodeWPublic = 220;
inline constexpr std::size_t kDevmodeAPublic = 156;

// The record's bytes as a caller handed it in, checked: at least the size
// fields, the public part not longer than the form's, the whole no larger
// than the store takes. Empty when the record is null or malformed
// (*malformed set for the latter).
std::vector<BYTE> CopyDevmodeW(const void* record, bool* malformed);
std::vector<BYTE> CopyDevmodeA(const void* record, bool* malformed);

// Conversions of whole records; empty for a record too short to convert.
std::vector<BYTE> DevmodeWToA(std::span<const BYTE> wide);
std::vector<BYTE> DevmodeAToW(std::span<const BYTE> narrow);

}  // namespace platform::spooler
