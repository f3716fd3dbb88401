// The per-line loops of the three rendering methods, kept apart from the
// renderer's set-up. Internal to the raster library.
#pragma once

#include <cstdint>
#include <cstring>

#include "render/raster/tables.h"

namespace render::kernels {

// One line as the loops see it: n pixels; history points at byte 0 of the
// row (the left margin); levels receives n levels.
struct Line {
  const std::uint32_t* pixels;
  int n;
  int leftDot;
  int lineIndex;
  std::uint8_t* history;
  std::uint8_t* levels;
};

// Level by (dot, history sum): row 0 for no dot, row 1 for a dot.
using LevelTable = std::uint8_t[2][64];

void MatrixLine(const Line& line, const std::uint8_t* matrix, const LevelTable& levels,
                bool blended);
void DiffusionLine(const Line& line, std::uint8_t* errorRowA, std::uint8_t* errorRowB,
                   const LevelTable& levels, bool blended);
// Two consecutive lines of the same length, exactly as two DiffusionLine calls.
void DiffusionPair(const Line& first, const Line& second, std::uint8_t* errorRowA,
                   std::uint8_t* errorRowB, const LevelTable& levels, bool blended);
// standardTables: tables hold DyeSubLevel's values, which are then computed.
void DyeSubLine(const Line& line, const std::uint8_t* tables, bool standardTables,
                std::uint8_t* scratch);

// Ink of pixels, each computed only when it differs from its predecessor.
class InkCursor {
 public:
  InkCursor(const std::uint32_t* pixels, int n)
      : pixels_(pixels), n_(n), ink_(n > 0 ? Ink(pixels[0]) : 0) {}
  // Ink of pixel i, the one after the last the cursor was at.
  int Current() const { return ink_; }
  // Ink of pixel i + 1 (0 beyond the line), which becomes the current one.
  int Next(int i) {
    if (i + 1 >= n_) return ink_ = 0;
    if (pixels_[i + 1] != pixels_[i]) ink_ = Ink(pixels_[i + 1]);
    return ink_;
  }
  // Jumps to pixel i after a run of white pixels ending at i - 1.
  void After(int i) { ink_ = i < n_ && pixels_[i] != pixels_[i - 1] ? Ink(pixels_[i]) : 0; }

 private:
  const std::uint32_t* pixels_;
  int n_;
  int ink_;
};

// True when the 8 pixels at p are white, the only colour with no ink.
inline bool White8(const std::uint32_t* p) {
  std::uint32_t all = p[0] & p[1] & p[2] & p[3] & p[4] & p[5] & p[6] & p[7];
  return (all & 0xFFFFFF) == 0xFFFFFF;
}

// True when the n bytes at p are all 0 (n a multiple of 8).
inline bool AllZero(const void* p, int n) {
  std::uint64_t any = 0;
  for (int i = 0; i < n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, static_cast<const std::uint8_t*>(p) + i, sizeof word);
    any |= word;
  }
  return any == 0;
}

}  // namespace render::kernels
