// Resin ribbons by threshold matrix: dot or no dot, then the dot's heat level
// from its thermal history and its neighbours'. The loop carries neighbours
// in registers and takes runs of white pixels on cold history in one step.
#include <algorithm>
#include <cstring>

#include "render/raster/kernels.h"
#include "render/raster/record.h"
#include "render/raster/resin_common.h"
#include "render/raster/tables.h"

namespace render::kernels {
namespace {

template <bool kBlended>
void Matrix(const Line& line, const std::uint8_t* matrix, const LevelTable& table) {
  const std::uint32_t* px = line.pixels;
  std::uint8_t* h = line.history + 1;
  std::uint8_t* out = line.levels;
  // The matrix row rotated to start at the line's first head position.
  std::uint8_t row[17];
  for (int k = 0; k < 17; ++k)
    row[k] = matrix[16 * (line.lineIndex & 15) + ((line.leftDot + k) & 15)];
  const int seed = Seed(line.lineIndex);
  const int n = line.n;
  InkCursor ink(px, n);
  // History reads are masked to 0..31 so a dirty row cannot index past a table.
  unsigned left = h[-1] & 31u, centre = h[0] & 31u;
  for (int i = 0; i < n;) {
    if ((i & 7) == 0 && i + 8 <= n && White8(px + i)) {
      if ((left | centre) == 0 && AllZero(h + i + 1, 8)) {
        std::memcpy(out + i, &kLevelOnes, 8);  // white on cold history: level 1, history stays 0
      } else {
        // White on warm history: never a dot (no threshold is 0), so only
        // the neighbours' history decides between level 1 and 0.
        for (int k = i; k < i + 8; ++k) {
          const unsigned right = h[k + 1] & 31u;
          out[k] = table[0][HistorySum<kBlended>(left, centre, right, false)];
          left = centre / 2;
          h[k] = static_cast<std::uint8_t>(left);
          centre = right;
        }
      }
      i += 8;
      ink.After(i);
      continue;
    }
    const int inkHere = ink.Current();
    const int inkNext = ink.Next(i);
    const unsigned right = h[i + 1] & 31u;
    const int t = row[i & 15], tNext = row[(i & 15) + 1];
    const bool dot = inkHere >= t;
    // The blended sum asks whether the next dot will be hot; the weighted sum
    // only adds for a dot followed by ink.
    const bool nextHot = kBlended ? (dot ? inkNext : inkHere) >= tNext : dot && inkNext != 0;
    out[i] = table[dot][HistorySum<kBlended>(left, centre, right, nextHot)];
    left = Cooled(centre, dot, seed);
    h[i] = static_cast<std::uint8_t>(left);
    centre = right;
    ++i;
  }
}

}  // namespace

void MatrixLine(const Line& line, const std::uint8_t* matrix, const LevelTable& levels,
                bool blended) {
  blended ? Matrix<true>(line, matrix, levels) : Matrix<false>(line, matrix, levels);
}

}  // namespace render::kernels
