// Colours as the application side names them, and as engine surfaces and
// brushes store them: one 32-bit pixel with red in the lowest byte.
#pragma once

#include <cstdint>

#include "platform/base/types.h"

namespace platform::gdi {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// A pixel value in surface order (0x00BBGGRR) and back.
inline ULONG PackRgb(Rgb c) { return c.r | (ULONG{c.g} << 8) | (ULONG{c.b} << 16); }
inline Rgb UnpackRgb(ULONG v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v >> 16)};
}

}  // namespace platform::gdi
