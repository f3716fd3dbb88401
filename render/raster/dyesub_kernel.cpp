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
  int first = 0, last = kMaxLinePixels;
  while (first < kMaxLinePixels && AllZero(row + first, 8)) first += 8;
  if (first == kMaxLinePixels) return;
  while (AllZero(row + last - 8, 8)) last -= 8;
  const int from = first > kWindow ? first - kWindow : 0;
  const int to = last + kWindow < kMaxLinePixels ? last + kWindow : kMaxLinePixels;

  std::memset(scratch, 0, kWindow);
  std::memcpy(scratch + kWindow, row, kMaxLinePixels);
  std::memset(scratch + kWindow + kMaxLinePixels, 0, kWindow);
  // Sums of 2, 4 and 8 neighbours first, so every step is element-wise;
  // 15 bytes sum to at most 3825, well within 16 bits.
  constexpr int kSpan = kMaxLinePixels + 2 * kWindow;
  std::uint16_t two[kSpan], four[kSpan], eight[kSpan];
  const std::uint8_t* in = scratch + from;
  const int count = to - from;
  for (int j = 0; j < count + 13; ++j) two[j] = static_cast<std::uint16_t>(in[j] + in[j + 1]);
  for (int j = 0; j < count + 11; ++j) four[j] = static_cast<std::uint16_t>(two[j] + two[j + 2]);
  for (int j = 0; j < count; ++j) eight[j] = static_cast<std::uint16_t>(four[j] + four[j + 4]);
  for (int j = 0; j < count; ++j) {
    const auto sum = static_cast<std::uint16_t>(eight[j] + four[j + 8] + two[j + 12] + in[j + 14]);
    row[from + j] = static_cast<std::uint8_t>(sum / 15);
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
    if ((i & 7) == 0 && i + 8 <= n && White8(px + i)) {
      // No ink: level 0 in every table, and the dots cool by one step
      // whatever their neighbours do.
      std::memset(out + i, 0, 8);
      for (int k = 0; k < 8; ++k) h[i + k] = static_cast<std::uint8_t>(h[i + k] - (h[i + k] != 0));
      left = h[i + 7];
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
