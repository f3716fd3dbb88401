// A locked engine bitmap for tests, read back in image order.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gdi/ddi.h"

namespace platform::gdi::testing {

// Pixels inside r whose green byte is dark, in an image stored top line first.
inline int CountDark(const std::uint8_t* image, LONG width, const RECTL& r) {
  int n = 0;
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x) n += image[4 * (y * width + x) + 1] < 128;
  return n;
}

// A locked bitmap, deleted at the end of the test.
struct Bitmap {
  Bitmap(LONG w, LONG h, FLONG flags = 0) {
    handle = EngCreateBitmap({w, h}, 4 * w, BMF_32BPP, flags, nullptr);
    obj = handle ? EngLockSurface(handle) : nullptr;
  }
  ~Bitmap() {
    if (obj) EngUnlockSurface(obj);
    if (handle) EngDeleteSurface(handle);
  }
  const std::uint8_t* Line(LONG y) const {
    return static_cast<const std::uint8_t*>(obj->pvScan0) + static_cast<long>(y) * obj->lDelta;
  }
  void FillWhite() const { std::memset(obj->pvBits, 0xFF, obj->cjBits); }
  // A pixel that no drawing here makes: it changes from pixel to pixel.
  static std::array<std::uint8_t, 4> PatternAt(LONG x, LONG y) {
    return {static_cast<std::uint8_t>(7 * x + y), static_cast<std::uint8_t>(x ^ (3 * y)),
            static_cast<std::uint8_t>(11 * y + 1), 0x5A};
  }
  void FillPattern() const {
    for (LONG y = 0; y < obj->sizlBitmap.cy; ++y)
      for (LONG x = 0; x < obj->sizlBitmap.cx; ++x)
        std::memcpy(const_cast<std::uint8_t*>(Line(y)) + 4 * x, PatternAt(x, y).data(), 4);
  }
  // Pixels of the image, top line first, whatever the memory order.
  std::vector<std::uint8_t> Image() const {
    std::vector<std::uint8_t> out;
    for (LONG y = 0; y < obj->sizlBitmap.cy; ++y)
      out.insert(out.end(), Line(y), Line(y) + 4 * obj->sizlBitmap.cx);
    return out;
  }
  int DarkPixels(const RECTL& r) const { return CountDark(Image().data(), obj->sizlBitmap.cx, r); }
  HBITMAP handle = nullptr;
  SURFOBJ* obj = nullptr;
};

}  // namespace platform::gdi::testing
