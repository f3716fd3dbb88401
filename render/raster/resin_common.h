// What the threshold matrix and error diffusion loops share: a dot's heat
// level from its thermal history and its neighbours', a vector of pixels a
// step, once the line's dots are known. Internal to the raster library.
#pragma once

#include <cstdint>
#include <cstring>

#include "render/raster/ink_row.h"
#include "render/raster/kernels.h"
#include "render/raster/record.h"
#include "render/raster/table_lookup.h"
#include "render/raster/tables.h"

namespace render::kernels {

inline int Seed(int lineIndex) { return lineIndex < 8 ? 2 * lineIndex : 16; }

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

// Weights of history bytes (each 0..31), computed rather than looked up.
inline Bytes Weights(Bytes h, int first) {
  Bytes w = (h & 1) * static_cast<std::uint8_t>(first);
  for (int j = 1; j < 5; ++j) w += ((h >> j) & 1) * static_cast<std::uint8_t>(j + first);
  return w;
}

// Levels and history of one line, kLanes pixels a step. Nothing is carried
// from pixel to pixel: the left neighbour's history, which this line has
// already cooled, is recomputed from its old byte and its dot.
class HistoryLevels {
 public:
  explicit HistoryLevels(const Line& line)
      : line_(line), seed_(static_cast<std::uint8_t>(Seed(line.lineIndex))) {
    // old_[k + 1] is pixel k's byte, old_[0] the margin left of pixel 0.
    std::memcpy(old_, line.history, static_cast<std::size_t>(line.n) + 2);
  }

  // Pixels i..i + kLanes - 1 (i a multiple of kLanes): dot and dotBefore
  // (the pixel to the left) 1 for a dot; hot 1 where the next dot counts
  // as hot (blended) or this dot is followed by one (weighted).
  template <bool kBlended>
  [[gnu::always_inline]] void Step(int i, Bytes dot, Bytes dotBefore, Bytes hot) {
    const Bytes centre = LoadBytes(old_ + i + 1) & 31, right = LoadBytes(old_ + i + 2) & 31;
    Bytes left = dotBefore * seed_ + ((LoadBytes(old_ + i) & 31) >> 1);
    if (i == 0) left[0] = old_[0] & 31;  // the margin is not this line's
    Bytes sum;
    if constexpr (kBlended) {
      sum = (centre + ((right >> 1) + left + (hot << 4)) / 2) / 2;
    } else {
      sum = Weights(left, 1) + Weights(centre, 1) + Weights(right, 0) + hot * 5;
    }
    StoreBytes(index_ + i, (dot << 6) + sum);
    StoreBytes(cooled_ + i, dot * seed_ + (centre >> 1));
  }

  // Writes the levels from table and the cooled history.
  void Finish(const LevelTable& table) {
    const auto n = static_cast<std::size_t>(line_.n);
    std::uint8_t levels[kMaxLinePixels + kLanes];
    LookUp128(&table[0][0], index_, levels, line_.n);
    std::memcpy(line_.levels, levels, n);
    std::memcpy(line_.history + 1, cooled_, n);
  }

 private:
  const Line& line_;
  std::uint8_t seed_;
  std::uint8_t old_[kMaxLinePixels + 2 * kLanes] = {};
  std::uint8_t index_[kMaxLinePixels + kLanes];  // into the table: 64 dot + sum
  std::uint8_t cooled_[kMaxLinePixels + kLanes];
};

}  // namespace render::kernels
