// Typed values as the registry and printer data hold them: a type word and
// bytes. Texts (REG_SZ) are stored in their UTF-16 form; the narrow calls
// convert on the way in and out.
#pragma once

#include <span>
#include <vector>

#include "platform/base/types.h"

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

namespace platform::store {

// Largest value the store takes; anything bigger is refused, not cut.
inline constexpr DWORD kMaxValueBytes = 1024 * 1024;
// Longest value or key-part name, in characters.
inline constexpr std::size_t kMaxNameChars = 255;

inline bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// UTF-8 bytes (up to the first NUL) to UTF-16 bytes with a terminating NUL.
std::vector<BYTE> NarrowTextToWide(std::span<const BYTE> narrow);
// UTF-16 bytes (up to the first NUL) to UTF-8 bytes with a terminating NUL.
std::vector<BYTE> WideTextToNarrow(std::span<const BYTE> wide);

// Copies a value to a caller's buffer by the host's printer-data convention:
// *needed (when given) is the value's size; a null or too small buffer gets
// nothing and ERROR_MORE_DATA (an empty value always succeeds).
DWORD CopyValueOut(std::span<const BYTE> value, BYTE* data, DWORD size, DWORD* needed);

}  // namespace platform::store
