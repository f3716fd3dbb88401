// Resin ribbons by threshold matrix: dot or no dot, then the dot's heat level
// from its thermal history and its neighbours'. Nothing is carried from
// pixel to pixel, so a vector of pixels goes in one step.
#include <cstring>

#include "render/raster/ink_row.h"
#include "render/raster/kernels.h"
#include "render/raster/record.h"
#include "render/raster/resin_common.h"
#include "render/raster/tables.h"

namespace render::kernels {
namespace {

template <bool kBlended>
[[gnu::always_inline]] inline void Matrix(const Line& line, const std::uint8_t* matrix,
                                          const LevelTable& table) {
  const int n = line.n;
  const Inks inks(line);
  const std::uint8_t* ink = inks.ink;
  // The matrix row rotated to start at the line's first head position; as
  // the blocks start at multiples of 32, one vector serves every block, and
  // its rotations the neighbours'.
  std::uint8_t row[48];
  for (int k = 0; k < 48; ++k)
    row[k] = matrix[16 * (line.lineIndex & 15) + ((line.leftDot + k + 15) & 15)];
  const Bytes threshold = LoadBytes(row + 1), before = LoadBytes(row), after = LoadBytes(row + 2);
  HistoryLevels history(line);
  for (int i = 0; i < n; i += kLanes) {
    const Bytes here = LoadBytes(ink + i), next = LoadBytes(ink + i + 1);
    const Bytes dot = Ones(here >= threshold);
    const Bytes dotBefore = Ones(LoadBytes(ink + i - 1) >= before);
    // Blended: will the next dot be hot, by the next pixel's ink after a
    // dot, else this one's. Weighted: is this dot followed by ink.
    const Bytes hot = kBlended ? Ones((dot != 0 ? next : here) >= after) : dot & Ones(next != 0);
    history.Step<kBlended>(i, dot, dotBefore, hot);
  }
  history.Finish(table);
}

}  // namespace

ORVANE_VECTOR_CLONES void MatrixLine(const Line& line, const std::uint8_t* matrix,
                                     const LevelTable& levels, bool blended) {
  blended ? Matrix<true>(line, matrix, levels) : Matrix<false>(line, matrix, levels);
}

}  // namespace render::kernels
