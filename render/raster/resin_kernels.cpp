// Resin ribbons: dot or no dot by threshold matrix or error diffusion, then
// the dot's heat level from its thermal history and its neighbours'. The
// loops carry neighbours and errors in registers, and skip runs of white
// pixels on cold history and zero error, which change nothing.
#include <cstring>

#include "render/raster/kernels.h"
#include "render/raster/tables.h"

namespace render::kernels {
namespace {

constexpr std::uint64_t kLevelOnes = 0x0101010101010101ull;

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

template <bool kBlended>
void Matrix(const Line& line, const std::uint8_t* matrix, const LevelTable& table) {
  const std::uint32_t* px = line.pixels;
  std::uint8_t* h = line.history + 1;
  std::uint8_t* out = line.levels;
  // The matrix row rotated to start at the line's first head position.
  std::uint8_t row[17];
  for (int k = 0; k < 17; ++k) row[k] = matrix[16 * (line.lineIndex & 15) + ((line.leftDot + k) & 15)];
  const int seed = Seed(line.lineIndex);
  const int n = line.n;
  InkCursor ink(px, n);
  // History reads are masked to 0..31 so a dirty row cannot index past a table.
  unsigned left = h[-1] & 31u, centre = h[0] & 31u;
  for (int i = 0; i < n;) {
    if ((left | centre) == 0 && i + 8 <= n && White8(px + i) && AllZero(h + i + 1, 8)) {
      std::memcpy(out + i, &kLevelOnes, 8);  // white on cold history: level 1, history stays 0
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

inline std::int16_t Load16(const std::uint8_t* row, int entry) {
  std::int16_t v;
  std::memcpy(&v, row + 2 * entry, 2);
  return v;
}
inline void Store16(std::uint8_t* row, int entry, int value) {
  const auto v = static_cast<std::int16_t>(value);
  std::memcpy(row + 2 * entry, &v, 2);
}

// An error too small to move a pixel: its share truncates to 0.
inline bool Small(int error) { return error > -48 && error < 48; }
inline bool SmallErrors(const std::uint8_t* row, int entry, int count) {
  bool small = true;
  for (int k = 0; k < count; ++k) small &= Small(Load16(row, entry + k));
  return small;
}

// Jarvis-Judice-Ninke over two 16-bit rows: A holds this line's errors
// (folded into the next line's as pixels are done), B the line after.
// With D the errors of this line's pixels, the rows end up as
//   A[j] = B[j] + 3 D[j-2] + 5 D[j-1] + 7 D[j] + 5 D[j+1] + 3 D[j+2]
//   B[j] = D[j-2] + 3 D[j-1] + 5 D[j] + 3 D[j+1] + D[j+2]
// and a pixel's error is A[i] + 7 D[i-1] + 5 D[i-2]; the margins (two
// entries each side) collect what falls beyond the line.
template <bool kBlended>
void Diffusion(const Line& line, std::uint8_t* rowA, std::uint8_t* rowB, const LevelTable& table) {
  const std::uint32_t* px = line.pixels;
  std::uint8_t* h = line.history + 1;
  std::uint8_t* out = line.levels;
  const int seed = Seed(line.lineIndex);
  const int n = line.n;
  constexpr int kBase = 2;  // entry of pixel 0
  InkCursor ink(px, n);
  unsigned left = h[-1] & 31u, centre = h[0] & 31u;
  int d1 = 0, d2 = 0, d3 = 0, d4 = 0;  // D of the four pixels before
  int error = Load16(rowA, kBase);      // this pixel's error
  int q = error / 48;                   // its share, truncated toward zero
  int dFirst[2] = {0, 0};               // D of pixels 0 and 1, for the left margin
  // Rows of pixel i - 2, finished once pixel i is known.
  auto finish = [&](int i, int d0) {
    const int j = i - 2 + kBase;
    if (i >= 2) {
      Store16(rowA, j, Load16(rowB, j) + 3 * d4 + 5 * d3 + 7 * d2 + 5 * d1 + 3 * d0);
      Store16(rowB, j, d4 + 3 * d3 + 5 * d2 + 3 * d1 + d0);
    }
  };
  for (int i = 0; i < n;) {
    if ((d1 | d2 | d3 | d4) == 0 && (left | centre) == 0 && Small(error) && i + 8 <= n &&
        White8(px + i) && AllZero(h + i + 1, 8) && SmallErrors(rowA, kBase + i + 1, 7)) {
      // White, cold, every error below one step: every D is 0, so the rows
      // only fold B into A and the levels are all 1.
      std::memcpy(out + i, &kLevelOnes, 8);
      const int from = i < 2 ? 0 : i - 2;
      const auto bytes = static_cast<std::size_t>(2 * (i + 6 - from));
      std::memcpy(rowA + 2 * (kBase + from), rowB + 2 * (kBase + from), bytes);
      std::memset(rowB + 2 * (kBase + from), 0, bytes);
      i += 8;
      error = Load16(rowA, kBase + i);
      q = error / 48;
      ink.After(i);
      continue;
    }
    const int inkHere = ink.Current();
    const int inkNext = ink.Next(i);
    const int c = inkHere + q;
    const bool dot = c > 127;
    const int d = dot ? c - 255 : c;
    if (i < 2) dFirst[i] = d;
    finish(i, d);
    d4 = d3;
    d3 = d2;
    d2 = d1;
    d1 = d;
    // The next pixel's error, also the next-dot test.
    error = static_cast<std::int16_t>(Load16(rowA, kBase + i + 1) + 7 * d1 + 5 * d2);
    q = error / 48;
    const bool nextDot = (dot ? inkNext : inkHere) + q >= 128;
    const unsigned right = h[i + 1] & 31u;
    out[i] = table[dot][HistorySum<kBlended>(left, centre, right, kBlended ? nextDot : dot && nextDot)];
    left = Cooled(centre, dot, seed);
    h[i] = static_cast<std::uint8_t>(left);
    centre = right;
    ++i;
  }
  // The last two pixels, then the margins.
  for (int i = n; i < n + 2; ++i) {
    finish(i, 0);
    d4 = d3;
    d3 = d2;
    d2 = d1;
    d1 = 0;
  }
  // d3 and d4 now hold D of the last pixel and the one before.
  auto add = [](std::uint8_t* row, int entry, int value) { Store16(row, entry, Load16(row, entry) + value); };
  const int last = d3, beforeLast = d4;
  add(rowA, kBase + n, 7 * last + 5 * beforeLast);
  add(rowA, kBase + n + 1, 5 * last);
  add(rowB, kBase + n, 5 * last + 3 * beforeLast);
  add(rowB, kBase + n + 1, 3 * last);
  add(rowA, 0, 3 * dFirst[0]);
  add(rowA, 1, 5 * dFirst[0] + 3 * dFirst[1]);
  add(rowB, 0, dFirst[0]);
  add(rowB, 1, 3 * dFirst[0] + dFirst[1]);
}

}  // namespace

void MatrixLine(const Line& line, const std::uint8_t* matrix, const LevelTable& levels, bool blended) {
  blended ? Matrix<true>(line, matrix, levels) : Matrix<false>(line, matrix, levels);
}

void DiffusionLine(const Line& line, std::uint8_t* errorRowA, std::uint8_t* errorRowB,
                   const LevelTable& levels, bool blended) {
  blended ? Diffusion<true>(line, errorRowA, errorRowB, levels)
          : Diffusion<false>(line, errorRowA, errorRowB, levels);
}

}  // namespace render::kernels
