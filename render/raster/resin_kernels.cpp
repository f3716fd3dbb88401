// Resin ribbons: dot or no dot by threshold matrix or error diffusion, then
// the dot's heat level from its thermal history and its neighbours'. The
// loops carry neighbours and errors in registers, and take runs of white
// pixels on cold history (and, for diffusion, in a settled error field) in
// one step.
#include <algorithm>
#include <cstring>

#include "render/raster/kernels.h"
#include "render/raster/record.h"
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

// True when every error in errors[0..count) plus 12 q keeps the share q:
// a run of white pixels entered with the share q, after a pixel that left
// D = q, then leaves D = q at every pixel.
inline bool KeepShare(const std::int16_t* errors, int count, int q) {
  const int lo = q > 0 ? 48 * q : 48 * q - 47;
  const int hi = q < 0 ? 48 * q : 48 * q + 47;
  bool keep = true;
  for (int k = 0; k < count; ++k) keep &= errors[k] + 12 * q >= lo && errors[k] + 12 * q <= hi;
  return keep;
}

// Jarvis-Judice-Ninke over two 16-bit rows: A holds this line's errors
// (folded into the next line's as pixels are done), B the line after.
// A pixel's error is A[i] + 7 D[i-1] + 5 D[i-2], with D the errors this
// line's pixels leave; the only serial part. Once all D are known the rows
// end up as
//   A[j] = B[j] + 3 D[j-2] + 5 D[j-1] + 7 D[j] + 5 D[j+1] + 3 D[j+2]
//   B[j] = D[j-2] + 3 D[j-1] + 5 D[j] + 3 D[j+1] + D[j+2]
// and the margins (two entries each side) collect what falls beyond the line.
struct DiffusionDots {
  std::int16_t d[kMaxLinePixels + 4];  // D of pixel i at i + 2; zero around the line
  std::uint8_t dot[kMaxLinePixels];
  std::uint8_t nextDot[kMaxLinePixels];
};

void DecideDots(const Line& line, const std::int16_t* a, DiffusionDots& out) {
  const std::uint32_t* px = line.pixels;
  const int n = line.n;
  InkCursor ink(px, n);
  std::int16_t* d = out.d + 2;
  int d1 = 0;  // D of the pixel before
  int error = a[0];
  int q = error / 48;  // the error's share, truncated toward zero
  for (int i = 0; i < n;) {
    if ((i & 7) == 0 && d1 == q && q <= 127 && i + 8 <= n && White8(px + i) && KeepShare(a + i + 1, 7, q)) {
      // White pixels in a settled error field (most often none at all, or
      // the even debt dark areas leave below them): each keeps the share q
      // as its D, and none is a dot.
      std::fill_n(d + i, 8, static_cast<std::int16_t>(q));
      std::memset(out.dot + i, 0, 8);
      std::memset(out.nextDot + i, 0, 7);
      i += 8;
      error = static_cast<std::int16_t>(a[i] + 12 * q);
      q = error / 48;
      out.nextDot[i - 1] = q >= 128;
      ink.After(i);
      continue;
    }
    const int inkHere = ink.Current();
    const int inkNext = ink.Next(i);
    // D = ink + q, less 255 for a dot; the next error is a[i + 1] + 5 D[i-1]
    // + 7 D. Both outcomes are divided at once to keep the serial step short;
    // inside the line the sums stay well within 16 bits, at its end the
    // margin may not, so only there they wrap as the rows do.
    const int base = a[i + 1] + 5 * d1 + 7 * inkHere + 7 * q;
    const bool dot = q > 127 - inkHere;
    const int di = inkHere + q - (dot ? 255 : 0);
    d[i] = static_cast<std::int16_t>(di);
    d1 = di;
    if (i + 1 < n) {
      const int light = base / 48, dark = (base - 7 * 255) / 48;
      error = dot ? base - 7 * 255 : base;
      q = dot ? dark : light;
    } else {
      error = static_cast<std::int16_t>(dot ? base - 7 * 255 : base);
      q = error / 48;
    }
    out.dot[i] = dot;
    out.nextDot[i] = (dot ? inkNext : inkHere) + q >= 128;
    ++i;
  }
}

void SpreadErrors(int n, const std::int16_t* dPadded, std::int16_t* a, std::int16_t* b) {
  const std::int16_t* d = dPadded + 2;
  for (int j = 0; j < n; ++j) {
    a[j] = static_cast<std::int16_t>(b[j] + 3 * d[j - 2] + 5 * d[j - 1] + 7 * d[j] + 5 * d[j + 1] + 3 * d[j + 2]);
    b[j] = static_cast<std::int16_t>(d[j - 2] + 3 * d[j - 1] + 5 * d[j] + 3 * d[j + 1] + d[j + 2]);
  }
  auto add = [](std::int16_t& cell, int value) { cell = static_cast<std::int16_t>(cell + value); };
  add(a[-2], 3 * d[0]);
  add(a[-1], 5 * d[0] + 3 * d[1]);
  add(b[-2], d[0]);
  add(b[-1], 3 * d[0] + d[1]);
  add(a[n], 7 * d[n - 1] + 5 * d[n - 2]);
  add(a[n + 1], 5 * d[n - 1]);
  add(b[n], 5 * d[n - 1] + 3 * d[n - 2]);
  add(b[n + 1], 3 * d[n - 1]);
}

// Levels and history once the dots are known. Each pixel reads the row as
// the last line left it, except its left neighbour, which this line has
// already cooled; that one is recomputed from the old byte so no value is
// carried from pixel to pixel and the sums vectorise.
template <bool kBlended>
void DiffusionLevels(const Line& line, const DiffusionDots& dots, const LevelTable& table) {
  std::uint8_t* h = line.history + 1;
  const std::uint8_t* dot = dots.dot;
  const std::uint8_t* nextDot = dots.nextDot;
  const int n = line.n;
  const auto seed = static_cast<std::uint8_t>(Seed(line.lineIndex));
  std::uint8_t index[kMaxLinePixels];  // into table: 64 dot + sum
  auto sum = [&](unsigned left, int i) {
    const unsigned centre = h[i] & 31u, right = h[i + 1] & 31u;
    return HistorySum<kBlended>(left, centre, right, kBlended ? nextDot[i] != 0 : (dot[i] & nextDot[i]) != 0);
  };
  index[0] = static_cast<std::uint8_t>(64 * dot[0] + sum(h[-1] & 31u, 0));
  for (int i = 1; i < n; ++i) {
    const unsigned left = static_cast<unsigned>(dot[i - 1] * seed) + (h[i - 1] & 31u) / 2;
    index[i] = static_cast<std::uint8_t>(64 * dot[i] + sum(left, i));
  }
  const std::uint8_t* flat = &table[0][0];
  std::uint8_t* out = line.levels;
  for (int i = 0; i < n; ++i) out[i] = flat[index[i]];
  for (int i = 0; i < n; ++i) h[i] = static_cast<std::uint8_t>(dot[i] * seed + (h[i] & 31u) / 2);
}

template <bool kBlended>
void Diffusion(const Line& line, std::uint8_t* rowA, std::uint8_t* rowB, const LevelTable& table) {
  constexpr int kEntries = 676, kBase = 2;  // entry of pixel 0
  std::int16_t a[kEntries], b[kEntries];
  std::memcpy(a, rowA, sizeof a);
  std::memcpy(b, rowB, sizeof b);
  const int n = line.n;
  DiffusionDots dots;
  std::memset(dots.d, 0, sizeof dots.d);
  DecideDots(line, a + kBase, dots);
  SpreadErrors(n, dots.d, a + kBase, b + kBase);
  std::memcpy(rowA, a, sizeof a);
  std::memcpy(rowB, b, sizeof b);

  DiffusionLevels<kBlended>(line, dots, table);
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
