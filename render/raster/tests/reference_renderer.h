// The line algorithms written out plainly, step by step as they are defined,
// with every error-row update done in place on 16-bit cells. The tests hold
// the fast renderer to this on whole pages.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/raster/record.h"
#include "render/raster/tables.h"

namespace render::testing {

// history holds 686 bytes and the error rows 676 cells, so that the offsets h = history+1 and A =
// a+2 leave room for the neighbour reads at i-1 and i-2 on the first pixel.
struct ReferencePage {
  int ribbon = 1;
  bool diffusion = false;
  int leftDot = 0;
  std::vector<std::uint8_t> history = std::vector<std::uint8_t>(686);
  std::vector<std::uint8_t> scratch = std::vector<std::uint8_t>(686);
  std::vector<std::int16_t> a = std::vector<std::int16_t>(676), b = std::vector<std::int16_t>(676);

  // Every ribbon other than 0, 2 and 3 falls back to the tables for ribbon 1.
  static const std::uint8_t* MatrixLevels(int r) {
    return r == 0   ? kLevelsMatrix0.data()
           : r == 2 ? kLevelsMatrix2.data()
           : r == 3 ? kLevelsMatrix3.data()
                    : kLevelsMatrix1.data();
  }
  static const std::uint8_t* DiffusionLevels(int r) {
    return r == 0   ? kLevelsDiffusion0.data()
           : r == 2 ? kLevelsDiffusion2.data()
           : r == 3 ? kLevelsDiffusion3.data()
                    : kLevelsDiffusion1.data();
  }

  void Render(const std::uint32_t* pixels, int n, int y,
              std::array<std::uint8_t, kRecordSize>& record) {
    // ink has one extra zero entry, so ink[i+1] reads 0 at the last pixel.
    std::vector<int> ink(n + 1, 0), level(n, 0);
    for (int i = 0; i < n; ++i) ink[i] = Ink(pixels[i]);
    std::uint8_t* h = history.data() + 1;
    // seed rises 0, 2, ..., 14 over the first eight lines and then stays at 16; it is added to
    // history wherever a dot prints.
    const int seed = y < 8 ? 2 * y : 16;
    auto blended = [&](int i, bool hot) {
      // With integer halving, h=10, left 6, right 4 and hot gives (10 + (2 + 6 + 16) / 2) / 2 =
      // 11.
      return (h[i] + ((h[i + 1] / 2 + h[i - 1] + (hot ? 16 : 0)) / 2)) / 2;
    };
    auto weighted = [&](int i) {
      return kWeightLeft[h[i - 1]] + kWeightCentre[h[i]] + kWeightRight[h[i + 1]];
    };
    if (ribbon == 5) {
      for (int i = 0; i < n; ++i) {
        // k picks one of 16 cells from x%4 and y%4; for example x=5, y=2 gives k=6.
        const int x = leftDot + i, k = 4 * (x % 4) + y % 4;
        if (ink[i] == 0) {
          level[i] = DyeSubLevel(k, 0);
          if (h[i]) --h[i];
        } else {
          // f is the centre plus half the two neighbours, quartered. Ink at or above f is reduced
          // by f, and ink below f is used unreduced.
          const int f = (h[i] + (h[i - 1] + h[i + 1]) / 2) / 4;
          const int v = ink[i] >= f ? ink[i] - f : ink[i];
          h[i] = static_cast<std::uint8_t>(h[i] / 2 + ink[i] / 4);
          level[i] = DyeSubLevel(k, v);
        }
      }
      // After the line, history becomes a 15-wide box average over 672 entries with seven zero
      // pads on each side, so values near the edges are pulled down.
      std::vector<int> copy(672 + 14, 0);
      for (int j = 0; j < 672; ++j) copy[j + 7] = history[j];
      for (int j = 0; j < 672; ++j) {
        int sum = 0;
        for (int k = 0; k < 15; ++k) sum += copy[j + k];
        history[j] = static_cast<std::uint8_t>(sum / 15);
      }
    } else if (!diffusion) {
      const bool blend = ribbon == 1 || ribbon == 4;
      for (int i = 0; i < n; ++i) {
        const int x = leftDot + i;
        // t is the threshold at x and t2 the one at x+1 in the same matrix row; x=15 wraps to
        // column 0 for t2.
        const int t = kThresholdMatrix[16 * (y % 16) + x % 16],
                  t2 = kThresholdMatrix[16 * (y % 16) + (x + 1) % 16];
        if (ink[i] < t) {
          const int sum = blend ? blended(i, ink[i] >= t2) : weighted(i);
          level[i] = sum < 15 ? 1 : 0;
          h[i] = h[i] / 2;
        } else {
          const int sum =
              blend ? blended(i, ink[i + 1] >= t2) : weighted(i) + (ink[i + 1] != 0 ? 5 : 0);
          level[i] = MatrixLevels(ribbon)[sum];
          h[i] = static_cast<std::uint8_t>(seed + h[i] / 2);
        }
      }
    } else {
      std::int16_t* A = a.data() + 2;
      std::int16_t* B = b.data() + 2;
      auto add = [](std::int16_t& cell, int v) { cell = static_cast<std::int16_t>(cell + v); };
      const bool blend = ribbon != 3;
      int dPrev = 0, dPrev2 = 0;
      for (int i = 0; i < n; ++i) {
        // A is divided by 48 with truncation. A dot prints when c > 127, and then d = c - 255, so
        // c=200 leaves error -55 while c=100 leaves +100.
        const int c = ink[i] + A[i] / 48;
        const bool dot = c > 127;
        const int d = dot ? c - 255 : c;
        // A[i] and B[i] are replaced, not added to, once they have been read; the neighbour cells
        // then accumulate their share of d.
        A[i] = static_cast<std::int16_t>(7 * d + B[i]);
        B[i] = static_cast<std::int16_t>(3 * dPrev + dPrev2 + 5 * d);
        add(A[i + 1], 7 * d), add(A[i + 2], 5 * d), add(A[i - 1], 5 * d), add(A[i - 2], 3 * d);
        add(B[i - 2], d), add(B[i + 1], 5 * d), add(B[i + 2], 3 * d), add(B[i - 1], 3 * d);
        dPrev2 = dPrev;
        dPrev = d;
        // The next pixel's prediction uses ink[i+1] only when this pixel printed, and otherwise
        // reuses this pixel's ink.
        const int inkNext = dot ? ink[i + 1] : ink[i];
        const bool nextDot = inkNext + A[i + 1] / 48 >= 128;
        if (!dot) {
          const int sum = blend ? blended(i, nextDot) : weighted(i);
          // Without a dot, level 1 needs a sum below 10 here, against 15 in the matrix path.
          level[i] = sum < 10 ? 1 : 0;
          h[i] = h[i] / 2;
        } else {
          const int sum = blend ? blended(i, nextDot) : weighted(i) + (nextDot ? 5 : 0);
          level[i] = DiffusionLevels(ribbon)[sum];
          h[i] = static_cast<std::uint8_t>(seed + h[i] / 2);
        }
      }
    }
    // The record is cleared and tagged, and each level is stored at head dot leftDot+i through
    // SetDot from byte 2.
    record.fill(0);
    record[0] = kRecordTag;
    for (int i = 0; i < n; ++i)
      SetDot(record.data() + 2, leftDot + i, static_cast<std::uint8_t>(level[i]));
  }
};

}  // namespace render::testing
