// The per-line loops of the three rendering methods, kept apart from the
// renderer's set-up. Internal to the raster library.
#pragma once

#include <cstdint>
#include <cstring>

#include "render/raster/tables.h"

namespace render::kernels {

// One line as the loops see it: n pixels; history points at byte 0 of the
// row (the left margin); levels receives n levels and has room for
// kMaxLinePixels, so whole vectors may be stored.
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
// Lines lines[0..count) of the same length, one after the other.
void DiffusionLines(const Line* lines, int count, std::uint8_t* errorRowA, std::uint8_t* errorRowB,
                    const LevelTable& levels, bool blended);
// standardTables: tables hold DyeSubLevel's values, which are then computed.
// scratch: a history row's worth of bytes for the smoothing.
void DyeSubLine(const Line& line, const std::uint8_t* tables, bool standardTables,
                std::uint8_t* scratch);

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
