// What the threshold matrix and error diffusion loops share: the dot's
// history sums and how a dot cools. Internal to the raster library.
#pragma once

#include <cstdint>

#include "render/raster/tables.h"

namespace render::kernels {

inline constexpr std::uint64_t kLevelOnes = 0x0101010101010101ull;

inline int Seed(int lineIndex) { return lineIndex < 8 ? 2 * lineIndex : 16; }

template <bool kBlended>
inline int HistorySum(unsigned left, unsigned centre, unsigned right, bool nextHot) {
  if constexpr (kBlended) {
    return static_cast<int>((centre + ((right / 2 + left + (nextHot ? 16 : 0)) / 2)) / 2);
  } else {
    return kWeightLeft[left] + kWeightCentre[centre] + kWeightRight[right] + (nextHot ? 5 : 0);
  }
}

// History of the dot after this line: hot dots start from the seed.
inline unsigned Cooled(unsigned centre, bool dot, int seed) {
  return (dot ? static_cast<unsigned>(seed) : 0u) + centre / 2;
}

}  // namespace render::kernels
