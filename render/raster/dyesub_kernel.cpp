// Dye-sub black: the ink less a share of the thermal history, through a
// 4 x 4 ordered dither into 16 levels; then the history row is smoothed.
// A dot's new history depends only on its old byte and its ink, so the left
// neighbour's (already updated) byte is recomputed and a vector of pixels
// goes in one step.
#include <cstring>

#include "render/raster/ink_row.h"
#include "render/raster/kernels.h"
#include "render/raster/record.h"
#include "render/raster/tables.h"

namespace render::kernels {
namespace {

constexpr int kWindow = 7;  // smoothing reaches 7 bytes each side

// Bytes 0..671 of the history row become the mean of their 15 neighbours
// in padded (the row's bytes 0..671 from kWindow on, zeros around).
[[gnu::always_inline]] inline void SmoothHistory(const std::uint8_t* padded,
                                                 std::uint8_t* history) {
  // Only bytes within reach of a non-zero byte can change; zeros smooth to zeros.
  const std::uint8_t* row = padded + kWindow;
  int first = 0, last = kMaxLinePixels;
  while (first < kMaxLinePixels && AllZero(row + first, 8)) first += 8;
  if (first == kMaxLinePixels) {
    std::memset(history, 0, kMaxLinePixels);
    return;
  }
  while (AllZero(row + last - 8, 8)) last -= 8;
  const int from = first > kWindow ? first - kWindow : 0;
  const int to = last + kWindow < kMaxLinePixels ? last + kWindow : kMaxLinePixels;
  std::memset(history, 0, static_cast<std::size_t>(from));
  std::memset(history + to, 0, static_cast<std::size_t>(kMaxLinePixels - to));
  // Sums of 2, 4 and 8 neighbours first, so every step is element-wise;
  // 15 bytes sum to at most 3825, well within 16 bits.
  constexpr int kSpan = kMaxLinePixels + 2 * kWindow;
  std::uint16_t two[kSpan], four[kSpan], eight[kSpan];
  const std::uint8_t* in = padded + from;
  const int count = to - from;
  for (int j = 0; j < count + 13; ++j) two[j] = static_cast<std::uint16_t>(in[j] + in[j + 1]);
  for (int j = 0; j < count + 11; ++j) four[j] = static_cast<std::uint16_t>(two[j] + two[j + 2]);
  for (int j = 0; j < count; ++j) eight[j] = static_cast<std::uint16_t>(four[j] + four[j + 4]);
  for (int j = 0; j < count; ++j) {
    const auto sum = static_cast<std::uint16_t>(eight[j] + four[j + 8] + two[j + 12] + in[j + 14]);
    history[from + j] = static_cast<std::uint8_t>(sum / 15);
  }
}

// History after this line: no ink cools by one step, ink heats.
inline Bytes Updated(Bytes ink, Bytes old) {
  return ink == 0 ? old - Ones(old != 0) : (old >> 1) + (ink >> 2);
}

// floor((a + b) / 2) without leaving the byte.
inline Bytes Half(Bytes a, Bytes b) { return (a & b) + ((a ^ b) >> 1); }

}  // namespace

ORVANE_VECTOR_CLONES void DyeSubLine(const Line& line, const std::uint8_t* tables,
                                     bool standardTables, std::uint8_t* scratch) {
  const int n = line.n;
  const Inks inks(line);
  const std::uint8_t* ink = inks.ink;
  // The history as the last line left it; old[k + 1] is pixel k's byte.
  std::uint8_t old[kMaxLinePixels + 2 + 2 * kLanes];
  std::memcpy(old, line.history, static_cast<std::size_t>(n) + 2);
  std::memset(old + n + 2, 0, 2 * kLanes);
  // The history row as this line leaves it, in scratch with the smoothing's
  // reach of zeros either side: byte k at kWindow + k.
  std::uint8_t* row = scratch + kWindow;
  // The dither table of each head position and line: 4 (x mod 4) + line mod 4.
  const int column = line.lineIndex & 3;
  Bytes threshold;
  for (int k = 0; k < kLanes; ++k)
    threshold[k] = kBayer[static_cast<std::size_t>(4 * ((line.leftDot + k) & 3) + column)];
  std::uint8_t index[kMaxLinePixels + kLanes];
  for (int i = 0; i < n; i += kLanes) {
    const Bytes value = LoadBytes(ink + i), centre = LoadBytes(old + i + 1);
    const Bytes right = LoadBytes(old + i + 2);
    Bytes left = Updated(LoadBytes(ink + i - 1), LoadBytes(old + i));
    if (i == 0) left[0] = old[0];  // the margin is not this line's
    // The history's share, (centre + (left + right) / 2) / 4, taken off
    // the ink unless it is larger.
    const Bytes f = Half(centre, Half(left, right)) >> 1;
    const Bytes v = value >= f ? value - f : value;
    StoreBytes(row + 1 + i, Updated(value, centre));
    if (standardTables) {
      // The tables are DyeSubLevel's: the value's sixteenth, one more when
      // its remainder reaches the position's threshold.
      const Bytes level = (v >> 4) + Ones((v & 15) >= threshold);
      StoreBytes(line.levels + i, v >= 240 ? Bytes{} + 15 : level);
    } else {
      StoreBytes(index + i, v);
    }
  }
  if (!standardTables) {
    const std::uint8_t* table[4];
    for (int k = 0; k < 4; ++k) table[k] = tables + 256 * (4 * ((line.leftDot + k) & 3) + column);
    for (int i = 0; i < n; ++i) line.levels[i] = table[i & 3][index[i]];
  }
  // Around the line's pixels the row is as it was.
  std::memset(scratch, 0, kWindow);
  row[0] = old[0];
  std::memcpy(row + 1 + n, line.history + 1 + n, static_cast<std::size_t>(kMaxLinePixels - n));
  // Byte 672, the last pixel's, is neither smoothed nor counted.
  line.history[kMaxLinePixels] = row[kMaxLinePixels];
  std::memset(row + kMaxLinePixels, 0, kWindow);
  SmoothHistory(scratch, line.history);
}

}  // namespace render::kernels
