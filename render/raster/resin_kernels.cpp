// Resin ribbons by threshold matrix: dot or no dot, then the dot's heat level
// from its thermal history and its neighbours'. Nothing is carried from
// pixel to pixel: the left neighbour's history, which this line has already
// cooled, is recomputed from the old byte and its dot. So 32 pixels go in
// one step, the history weights computed rather than looked up.
#include <cstring>

#include "render/raster/ink_row.h"
#include "render/raster/kernels.h"
#include "render/raster/record.h"
#include "render/raster/resin_common.h"
#include "render/raster/table_lookup.h"
#include "render/raster/tables.h"

namespace render::kernels {
namespace {

// A history weight is the sum of the set bits of the byte, bit j weighing
// j + 1 (centre and left) or j (right).
constexpr int BitWeight(int h, int first) {
  int w = 0;
  for (int j = 0; j < 5; ++j) w += ((h >> j) & 1) * (j + first);
  return w;
}
constexpr bool WeightsAreBitSums() {
  for (int h = 0; h < 32; ++h) {
    if (kWeightCentre[h] != BitWeight(h, 1) || kWeightLeft[h] != BitWeight(h, 1) ||
        kWeightRight[h] != BitWeight(h, 0)) {
      return false;
    }
  }
  return true;
}
static_assert(WeightsAreBitSums(), "the vector weights assume bit-sum tables");

// Weights of 16 history bytes (each 0..31).
inline Bytes Weights(Bytes h, int first) {
  Bytes w = (h & 1) * static_cast<std::uint8_t>(first);
  for (int j = 1; j < 5; ++j) w += ((h >> j) & 1) * static_cast<std::uint8_t>(j + first);
  return w;
}

template <bool kBlended>
[[gnu::always_inline]] inline void Matrix(const Line& line, const std::uint8_t* matrix,
                                          const LevelTable& table) {
  const int n = line.n;
  const Inks inks(line);
  const std::uint8_t* ink = inks.ink;
  // The history as the last line left it, with room for whole vectors;
  // old[k + 1] is pixel k's byte, old[0] the margin left of pixel 0.
  std::uint8_t old[kMaxLinePixels + 2 * kLanes] = {};
  std::memcpy(old, line.history, static_cast<std::size_t>(n) + 2);
  // The matrix row rotated to start at the line's first head position; as
  // the blocks start at multiples of 32, one vector serves every block, and
  // its rotations the neighbours'.
  std::uint8_t row[48];
  for (int k = 0; k < 48; ++k)
    row[k] = matrix[16 * (line.lineIndex & 15) + ((line.leftDot + k + 15) & 15)];
  const Bytes threshold = LoadBytes(row + 1), before = LoadBytes(row), after = LoadBytes(row + 2);
  const auto seed = static_cast<std::uint8_t>(Seed(line.lineIndex));

  std::uint8_t index[kMaxLinePixels + kLanes], cooled[kMaxLinePixels + kLanes];
  for (int i = 0; i < n; i += kLanes) {
    const Bytes here = LoadBytes(ink + i), next = LoadBytes(ink + i + 1);
    const Bytes centre = LoadBytes(old + i + 1) & 31, right = LoadBytes(old + i + 2) & 31;
    const Bytes dot = Ones(here >= threshold);
    const Bytes dotBefore = Ones(LoadBytes(ink + i - 1) >= before);
    Bytes left = dotBefore * seed + ((LoadBytes(old + i) & 31) >> 1);
    if (i == 0) left[0] = old[0] & 31;  // the margin is not this line's
    Bytes hot;
    if constexpr (kBlended) {
      // Will the next dot be hot: the next pixel's ink after a dot, else this one's.
      hot = Ones((dot != 0 ? next : here) >= after);
      const Bytes sum = (centre + ((right >> 1) + left + (hot << 4)) / 2) / 2;
      StoreBytes(index + i, (dot << 6) + sum);
    } else {
      hot = dot & Ones(next != 0);
      const Bytes sum = Weights(left, 1) + Weights(centre, 1) + Weights(right, 0) + hot * 5;
      StoreBytes(index + i, (dot << 6) + sum);
    }
    StoreBytes(cooled + i, dot * seed + (centre >> 1));
  }
  std::uint8_t levels[kMaxLinePixels + kLanes];
  LookUp128(&table[0][0], index, levels, n);
  std::memcpy(line.levels, levels, static_cast<std::size_t>(n));
  std::memcpy(line.history + 1, cooled, static_cast<std::size_t>(n));
}

}  // namespace

ORVANE_VECTOR_CLONES void MatrixLine(const Line& line, const std::uint8_t* matrix,
                                     const LevelTable& levels, bool blended) {
  blended ? Matrix<true>(line, matrix, levels) : Matrix<false>(line, matrix, levels);
}

}  // namespace render::kernels
