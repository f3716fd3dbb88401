// Dye-sub black: the ink less a share of the thermal history, through a
// 4 x 4 ordered dither into 16 levels; then the history row is smoothed.
#include <cstring>

#include "render/raster/kernels.h"
#include "render/raster/record.h"

namespace render::kernels {
namespace {

constexpr int kWindow = 7;  // smoothing reaches 7 bytes each side

// Each byte 0..671 of the row becomes the mean of its 15 neighbourhood
// (outside counting as 0); byte 672, the last pixel's, is left alone.
void SmoothHistory(std::uint8_t* row, std::uint8_t* scratch) {
  // Only bytes within reach of a non-zero byte can change; zeros smooth to zeros.
  int first = 0, last = kMaxLinePixels - 1;
  while (first < kMaxLinePixels && row[first] == 0) ++first;
  if (first == kMaxLinePixels) return;
  while (row[last] == 0) --last;
  std::memset(scratch, 0, kWindow);
  std::memcpy(scratch + kWindow, row, kMaxLinePixels);
  std::memset(scratch + kWindow + kMaxLinePixels, 0, kWindow);
  const int from = first > kWindow ? first - kWindow : 0;
  const int to = last + kWindow < kMaxLinePixels ? last + kWindow + 1 : kMaxLinePixels;
  int sum = 0;  // scratch[j .. j + 14] is byte j's neighbourhood
  for (int k = from; k < from + 2 * kWindow; ++k) sum += scratch[k];
  for (int j = from; j < to; ++j) {
    sum += scratch[j + 2 * kWindow];
    row[j] = static_cast<std::uint8_t>(sum / 15);
    sum -= scratch[j];
  }
}

}  // namespace

void DyeSubLine(const Line& line, const std::uint8_t* tables, std::uint8_t* scratch) {
  const std::uint32_t* px = line.pixels;
  std::uint8_t* h = line.history + 1;
  std::uint8_t* out = line.levels;
  const int n = line.n;
  InkCursor ink(px, n);
  const int column = line.lineIndex & 3;
  int x = line.leftDot;
  int left = h[-1];
  for (int i = 0; i < n;) {
    if (i + 8 <= n && White8(px + i) && AllZero(h + i, 8)) {
      std::memset(out + i, 0, 8);  // every table maps ink 0 to level 0
      left = 0;
      i += 8;
      x += 8;
      ink.After(i);
      continue;
    }
    const std::uint8_t* table = tables + 256 * (4 * (x & 3) + column);
    const int value = ink.Current();
    ink.Next(i);
    const int centre = h[i];
    int updated;
    if (value == 0) {
      out[i] = table[0];
      updated = centre > 0 ? centre - 1 : 0;
    } else {
      const int f = (centre + (left + h[i + 1]) / 2) / 4;
      out[i] = table[value >= f ? value - f : value];
      updated = centre / 2 + value / 4;
    }
    h[i] = static_cast<std::uint8_t>(updated);
    left = updated;
    ++i;
    ++x;
  }
  SmoothHistory(line.history, scratch);
}

}  // namespace render::kernels
