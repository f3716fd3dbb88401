// Resin ribbons by error diffusion: dot or no dot from the ink and the error
// the pixels before left, then the dot's heat level from its thermal history.
// Runs of white pixels in a settled error field are taken in one step. The
// per-pixel error chain is the serial part; two lines rendered together
// interleave their chains, the second trailing the first by a few pixels.
#include <algorithm>
#include <cstring>

#include "render/raster/ink_row.h"
#include "render/raster/kernels.h"
#include "render/raster/record.h"
#include "render/raster/resin_common.h"
#include "render/raster/tables.h"

namespace render::kernels {
namespace {

constexpr int kEntries = 676, kBase = 2;  // error row entries; entry of pixel 0

// True when each of the 7 errors at errors plus 12 q keeps the share q:
// a run of white pixels entered with the share q, after a pixel that left
// D = q, then leaves D = q at every pixel. The shares of q cover 48 q to
// 48 q + 47 (less for negative q), -47 to 47 for q = 0; one unsigned
// compare per error tests the range.
inline bool KeepShare(const std::int16_t* errors, int q) {
  const int lo = q > 0 ? 48 * q : 48 * q - 47;
  const int hi = q < 0 ? 48 * q : 48 * q + 47;
  const int shift = 12 * q - lo;
  const auto width = static_cast<unsigned>(hi - lo);
  bool keep = true;
  for (int k = 0; k < 7; ++k) keep &= static_cast<unsigned>(errors[k] + shift) <= width;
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
  std::int16_t d[kMaxLinePixels + 4] = {};  // D of pixel i at i + 2; zero around the line
  std::uint8_t dot[kMaxLinePixels];
  std::uint8_t nextDot[kMaxLinePixels];
};

// Row A of the next line at entry j, once D up to j + 2 is known.
inline std::int16_t NextA(const std::int16_t* b, const std::int16_t* d, int j) {
  return static_cast<std::int16_t>(b[j] + 3 * d[j - 2] + 5 * d[j - 1] + 7 * d[j] + 5 * d[j + 1] +
                                   3 * d[j + 2]);
}

// Eight 16-bit entries as one vector; unsigned, so sums wrap as the rows do.
using Lanes = std::uint16_t __attribute__((vector_size(16)));

inline Lanes Load8(const std::int16_t* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void Store8(std::int16_t* p, Lanes v) { std::memcpy(p, &v, sizeof v); }

// NextA for the eight entries from j.
inline Lanes NextA8(const std::int16_t* b, const std::int16_t* d, int j) {
  return Load8(b + j) + 3 * (Load8(d + j - 2) + Load8(d + j + 2)) +
         5 * (Load8(d + j - 1) + Load8(d + j + 1)) + 7 * Load8(d + j);
}

// Decides one line's dots in steps of one pixel (or eight white ones), so a
// caller can interleave two lines. A step at pixel i reads A up to i + 8.
class DotDecider {
 public:
  // ink: the line's inks (see Inks).
  DotDecider(const Line& line, const std::uint8_t* ink, const std::int16_t* a, DiffusionDots& out)
      : ink_(ink), n_(line.n), a_(a), out_(out) {}

  void Start() { q_ = a_[0] / 48; }
  bool done() const { return i_ >= n_; }
  int next() const { return i_; }  // the first pixel not decided

  void Step() {
    if (!White()) Slow<false>();
  }

  // At a multiple of 8: eight white pixels in a settled error field (most
  // often none at all, or the even debt dark areas leave below them) each
  // keep the share q as their D, and none is a dot. False, with nothing
  // done, when the next eight pixels are not such a run.
  bool White() {
    const int i = i_;
    if ((i & 7) != 0 || d1_ != q_ || q_ > 127 || i + 8 > n_ || !AllZero(ink_ + i, 8) ||
        !KeepShare(a_ + i + 1, q_)) {
      return false;
    }
    std::fill_n(out_.d + 2 + i, 8, static_cast<std::int16_t>(q_));
    std::memset(out_.dot + i, 0, 8);
    std::memset(out_.nextDot + i, 0, 7);
    i_ = i + 8;
    q_ = static_cast<std::int16_t>(a_[i + 8] + 12 * q_) / 48;
    out_.nextDot[i + 7] = q_ >= 128;
    return true;
  }

  // One pixel; kInside when it is not the line's last.
  template <bool kInside = true>
  void Slow() {
    const int i = i_;
    const int inkHere = ink_[i];
    const int inkNext = ink_[i + 1];
    // A dot takes 255 of ink + q, and D is what stays; the next error is
    // a[i + 1] + 5 D[i-1] + 7 D. At the line's end the margin may leave
    // 16 bits, so there it wraps as the rows do.
    // Whether a pixel is a dot follows the picture's grain, which no branch
    // predictor can guess: the choices are masks, not jumps. With
    // D = ink + q - 255 dot, the part of the next error known before q is
    // summed apart, so the chain from one share to the next is a compare,
    // a multiply by 7, two additions and the division.
    const int c = inkHere + q_;
    const int dot = c > 127;
    const int all = -dot;  // every bit set for a dot
    const int known = a_[i + 1] + 5 * d1_ + 7 * inkHere;
    const int error = known + 7 * q_ - (1785 & all);
    const int di = c - (255 & all);
    out_.d[i + 2] = static_cast<std::int16_t>(di);
    d1_ = di;
    q_ = (kInside || i + 1 < n_ ? error : static_cast<std::int16_t>(error)) / 48;
    out_.dot[i] = static_cast<std::uint8_t>(dot);
    out_.nextDot[i] = inkHere + ((inkNext - inkHere) & all) + q_ >= 128;
    i_ = i + 1;
  }

 private:
  const std::uint8_t* ink_;
  int n_;
  const std::int16_t* a_;
  DiffusionDots& out_;
  int i_ = 0;
  int d1_ = 0;  // D of the pixel before
  int q_ = 0;   // the error's share, truncated toward zero
};

void SpreadErrors(int n, const std::int16_t* dPadded, std::int16_t* a, std::int16_t* b) {
  const std::int16_t* d = dPadded + 2;
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    const Lanes nextB = Load8(d + j - 2) + Load8(d + j + 2) +
                        3 * (Load8(d + j - 1) + Load8(d + j + 1)) + 5 * Load8(d + j);
    Store8(a + j, NextA8(b, d, j));
    Store8(b + j, nextB);
  }
  for (; j < n; ++j) {
    a[j] = NextA(b, d, j);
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

// True when a white line meets errors that all share to 0: every pixel
// then leaves D = 0 and none is a dot (most white lines above any ink).
bool Quiet(const std::uint8_t* ink, const std::int16_t* a, int n) {
  int j = 0;
  for (; j + 8 <= n; j += 8) {
    const auto loud = (Load8(a + j) + 47) > 94;  // an error beyond -47..47
    if (!AllZero(ink + j, 8) || !AllZero(&loud, sizeof loud)) return false;
  }
  if (!AllZero(ink + j, 8)) return false;  // ink is zero past the line
  for (; j < n; ++j) {
    if (static_cast<unsigned>(a[j] + 47) > 94u) return false;
  }
  return true;
}

// Decides one line alone; a quiet line has no dots and leaves D = 0 (d is
// zeroed), and only its last pixel's next can count as a dot, by the error
// in the margin.
void DecideLine(const Line& line, const std::uint8_t* ink, const std::int16_t* a,
                DiffusionDots& out) {
  const int n = line.n;
  if (Quiet(ink, a, n)) {
    std::memset(out.dot, 0, static_cast<std::size_t>(n));
    std::memset(out.nextDot, 0, static_cast<std::size_t>(n));
    out.nextDot[n - 1] = a[n] / 48 >= 128;
    return;
  }
  DotDecider one(line, ink, a, out);
  for (one.Start(); !one.done();) one.Step();
}

// Decides the dots of two consecutive lines on rows a and b, leaving both
// rows untouched. The second line trails the first by two blocks of eight
// pixels, far enough for the entries of its row A it reads to be final;
// blocks both take pixel by pixel run interleaved.
void DecidePair(const Line& first, const Line& second, const std::int16_t* a, const std::int16_t* b,
                DiffusionDots (&dots)[2]) {
  constexpr int kLag = 16;
  const int n = first.n;
  std::int16_t nextRow[kEntries];  // row A of the second line, filled as it becomes final
  std::int16_t* next = nextRow + kBase;
  const std::int16_t* d = dots[0].d + 2;
  const Inks inkOne(first), inkTwo(second);
  if (Quiet(inkOne.ink, a, n)) {
    DecideLine(first, inkOne.ink, a, dots[0]);
    std::memcpy(next, b, static_cast<std::size_t>(n) * sizeof *next);  // D = 0: A is B
    next[n] = a[n];
    DecideLine(second, inkTwo.ink, next, dots[1]);
    return;
  }
  DotDecider one(first, inkOne.ink, a, dots[0]), two(second, inkTwo.ink, next, dots[1]);
  one.Start();
  while (!one.done() && one.next() < kLag) one.Step();
  int ready = 0;  // next[0..ready) final: D up to ready + 1 known
  if (n >= kLag + 8) {
    for (; ready < kLag - 2; ++ready) next[ready] = NextA(b, d, ready);
    two.Start();
    for (int block = kLag; block + 8 <= n; block += 8) {
      const bool whiteOne = one.White(), whiteTwo = two.White();
      if (!whiteOne && !whiteTwo) {
        for (int k = 0; k < 7; ++k) one.Slow(), two.Slow();
        block + 8 < n ? one.Slow() : one.Slow<false>();
        two.Slow();
      } else if (!whiteOne) {
        for (int k = 0; k < 7; ++k) one.Slow();
        block + 8 < n ? one.Slow() : one.Slow<false>();
      } else if (!whiteTwo) {
        for (int k = 0; k < 8; ++k) two.Slow();
      }
      Store8(next + block - 2, NextA8(b, d, block - 2));
      ready = block + 6;
    }
  }
  while (!one.done()) one.Step();
  for (; ready < n; ++ready) next[ready] = NextA(b, d, ready);
  next[n] = static_cast<std::int16_t>(a[n] + 7 * d[n - 1] + 5 * d[n - 2]);
  if (two.next() == 0) two.Start();
  while (!two.done()) two.Step();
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
  std::uint8_t* out = line.levels;
  // No dots on cold history (white lines away from ink): the history stays
  // cold and the level depends only on whether the next pixel is a dot.
  std::uint8_t warm = h[-1] | h[n];
  for (int i = 0; i < n; ++i) warm |= static_cast<std::uint8_t>(dot[i] | h[i]);
  if (warm == 0) {
    const std::uint8_t cold = table[0][HistorySum<kBlended>(0, 0, 0, false)];
    const std::uint8_t coldHot = table[0][HistorySum<kBlended>(0, 0, 0, kBlended)];
    for (int i = 0; i < n; ++i) out[i] = nextDot[i] ? coldHot : cold;
    return;
  }
  std::uint8_t index[kMaxLinePixels];  // into table: 64 dot + sum
  auto sum = [&](unsigned left, int i) {
    const unsigned centre = h[i] & 31u, right = h[i + 1] & 31u;
    return HistorySum<kBlended>(left, centre, right,
                                kBlended ? nextDot[i] != 0 : (dot[i] & nextDot[i]) != 0);
  };
  index[0] = static_cast<std::uint8_t>(64 * dot[0] + sum(h[-1] & 31u, 0));
  if constexpr (kBlended) {
    // Every term fits a byte (left at most 31, the sum at most 31), so the
    // loop runs in byte lanes.
    using Byte = std::uint8_t;
    for (int i = 1; i < n; ++i) {
      const Byte left = static_cast<Byte>(dot[i - 1] * seed + ((h[i - 1] & 31) >> 1));
      const Byte centre = h[i] & 31, right = h[i + 1] & 31;
      const Byte inner = static_cast<Byte>(((right >> 1) + left + (nextDot[i] << 4)) >> 1);
      index[i] = static_cast<Byte>((dot[i] << 6) + ((centre + inner) >> 1));
    }
  } else {
    for (int i = 1; i < n; ++i) {
      const unsigned left = static_cast<unsigned>(dot[i - 1] * seed) + (h[i - 1] & 31u) / 2;
      index[i] = static_cast<std::uint8_t>(64 * dot[i] + sum(left, i));
    }
  }
  const std::uint8_t* flat = &table[0][0];
  for (int i = 0; i < n; ++i) out[i] = flat[index[i]];
  for (int i = 0; i < n; ++i) h[i] = static_cast<std::uint8_t>(dot[i] * seed + (h[i] & 31u) / 2);
}

// One line, or two of the same length (second not null) as if one after
// the other.
template <bool kBlended>
void Diffusion(const Line& line, const Line* second, std::uint8_t* rowA, std::uint8_t* rowB,
               const LevelTable& table) {
  std::int16_t a[kEntries], b[kEntries];
  std::memcpy(a, rowA, sizeof a);
  std::memcpy(b, rowB, sizeof b);
  const int n = line.n;
  DiffusionDots dots[2];
  if (second) {
    DecidePair(line, *second, a + kBase, b + kBase, dots);
    SpreadErrors(n, dots[0].d, a + kBase, b + kBase);
    SpreadErrors(n, dots[1].d, a + kBase, b + kBase);
  } else {
    const Inks inks(line);
    DecideLine(line, inks.ink, a + kBase, dots[0]);
    SpreadErrors(n, dots[0].d, a + kBase, b + kBase);
  }
  std::memcpy(rowA, a, sizeof a);
  std::memcpy(rowB, b, sizeof b);
  DiffusionLevels<kBlended>(line, dots[0], table);
  if (second) DiffusionLevels<kBlended>(*second, dots[1], table);
}

}  // namespace

void DiffusionLine(const Line& line, std::uint8_t* errorRowA, std::uint8_t* errorRowB,
                   const LevelTable& levels, bool blended) {
  blended ? Diffusion<true>(line, nullptr, errorRowA, errorRowB, levels)
          : Diffusion<false>(line, nullptr, errorRowA, errorRowB, levels);
}

void DiffusionPair(const Line& first, const Line& second, std::uint8_t* errorRowA,
                   std::uint8_t* errorRowB, const LevelTable& levels, bool blended) {
  blended ? Diffusion<true>(first, &second, errorRowA, errorRowB, levels)
          : Diffusion<false>(first, &second, errorRowA, errorRowB, levels);
}

}  // namespace render::kernels
