// Jarvis-Judice-Ninke over 16-bit rows, every line in a lane of its own.
// With D the error a pixel leaves, pixel p of a line has the error
//   A[p] + 7 D[p-1] + 5 D[p-2]
// where A is the row the line above left:
//   A'[j] = B[j] + 3 D[j-2] + 5 D[j-1] + 7 D[j] + 5 D[j+1] + 3 D[j+2]
//   B'[j] = D[j-2] + 3 D[j-1] + 5 D[j] + 3 D[j+1] + D[j+2]
// A lane finishes entry p - 2 of its rows at pixel p and the lane below
// reads them from a ring of the last steps' rows: loading a ring row one
// lane early hands every lane its neighbour's entry, and the lane before
// the first reads the rows the wave started on. All sums wrap at 16 bits
// as the rows do.
#include "render/raster/diffusion_wave.h"

#include <cstring>
#include <utility>

namespace render::kernels {
namespace {

using Words = std::uint16_t __attribute__((vector_size(2 * kWaveLines)));
using Signed = std::int16_t __attribute__((vector_size(2 * kWaveLines)));
using Narrow = std::uint8_t __attribute__((vector_size(kWaveLines)));

constexpr int kRing = 16;                 // steps of rows kept, a power of two
constexpr int kRingRow = kWaveLines + 1;  // the starting rows' entry, then one per lane
static_assert(kLag >= 4 && kLag < kRing);

template <class V>
inline V Load(const void* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V>
inline void Store(void* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

inline Words Widen(Narrow v) { return __builtin_convertvector(v, Words); }

// The bytes of x and y interleaved, from byte kFrom of each.
template <int kFrom, std::size_t... I>
inline Narrow Zip(Narrow x, Narrow y, std::index_sequence<I...>) {
  return __builtin_shufflevector(x, y,
                                 (I % 2 ? kWaveLines : 0) + kFrom + static_cast<int>(I / 2)...);
}

// Transposes kWaveLines rows of kWaveLines bytes, fromStep bytes apart at
// from, into to, toStep apart. Each round interleaves row i with row
// i + half: the bits of a byte's row and column number rotate by one, so
// after log2(kWaveLines) rounds rows have become columns.
inline void Transpose(const std::uint8_t* from, int fromStep, std::uint8_t* to, int toStep) {
  constexpr int kHalf = kWaveLines / 2;
  constexpr auto kAll = std::make_index_sequence<kWaveLines>();
  Narrow rows[kWaveLines], next[kWaveLines];
  for (int i = 0; i < kWaveLines; ++i) rows[i] = Load<Narrow>(from + i * fromStep);
  for (int round = 1; round < kWaveLines; round *= 2) {
    for (int i = 0; i < kHalf; ++i) {
      next[2 * i] = Zip<0>(rows[i], rows[i + kHalf], kAll);
      next[2 * i + 1] = Zip<kHalf>(rows[i], rows[i + kHalf], kAll);
    }
    std::memcpy(rows, next, sizeof rows);
  }
  for (int i = 0; i < kWaveLines; ++i) Store(to + i * toStep, rows[i]);
}

}  // namespace

ORVANE_VECTOR_CLONES void RunWave(const Line* lines, int count, std::int16_t* a, std::int16_t* b,
                                  Wave& wave) {
  const int n = lines[0].n;
  const int steps = n + 3 + (count - 1) * kLag;
  const auto width = static_cast<std::uint16_t>(n);
  std::memset(wave.lines, 0, sizeof wave.lines);
  for (int k = 0; k < count; ++k) InkLine(lines[k].pixels, n, wave.Flags(k));
  for (int row = 0; row <= steps; row += kWaveLines) {  // the last step reads one row ahead
    Transpose(wave.lines + row, Wave::kRows, wave.skewed + row * kWaveLines, kWaveLines);
  }

  // The starting rows, from entry -3, with zeros around: ring row r holds
  // entry r + kLag - 3 of each ahead of lane 0, A's for its next pixel
  // kLag - 3 steps on, B's for its entry p - 2 kLag steps on.
  std::int16_t startA[Wave::kRows + kLag] = {}, startB[Wave::kRows + kLag] = {};
  std::memcpy(startA + 3, a, static_cast<std::size_t>(n) * sizeof *a);
  std::memcpy(startB + 3, b, static_cast<std::size_t>(n) * sizeof *b);
  std::int16_t ringA[kRing * kRingRow] = {}, ringB[kRing * kRingRow] = {};
  for (int r = -kLag; r < 0; ++r) {
    ringA[(r & (kRing - 1)) * kRingRow] = startA[r + kLag];
    ringB[(r & (kRing - 1)) * kRingRow] = startB[r + kLag];
  }

  Words pixel;  // each lane's pixel
  for (int k = 0; k < kWaveLines; ++k) pixel[k] = static_cast<std::uint16_t>(-1 - k * kLag);
  Words q{};                     // the share of the error, error / 48
  Words d4{}, d3{}, d2{}, d1{};  // D of the pixels 4 .. 1 before
  Words five2{}, five1{};        // 5 D of the pixels 2 and 1 before
  Words inside{};                // the pixel is the line's
  Words ink = Widen(Load<Narrow>(wave.skewed));
  const int last = count - 1;  // the lane whose rows the wave leaves
  for (int t = 0; t < steps; ++t) {
    std::uint8_t* row = wave.skewed + t * kWaveLines;
    const Words inkNext = Widen(Load<Narrow>(row + kWaveLines));
    // A dot takes 255 of ink + q, and D is what stays.
    const Words c = ink + q;
    const auto dot = reinterpret_cast<Words>(reinterpret_cast<Signed>(c) > 127);
    const Words stays = c - (dot & 255);  // 0 before the line, as q and ink are
    const Words d = stays & inside;
    // The next pixel's error, 0 outside the line, so a lane enters its
    // line with D and q at 0.
    const Words next = pixel + 1;
    const auto nextInside = reinterpret_cast<Words>(next < width);
    const Words above = Load<Words>(ringA + ((t - kLag + 3) & (kRing - 1)) * kRingRow);
    const Words error = ((above + five1) & nextInside) + 7 * stays;
    const Words share = reinterpret_cast<Words>(reinterpret_cast<Signed>(error) / 48);
    // Will the next pixel be a dot: its ink after a dot, else this one's.
    const Words nextInk = ink ^ ((ink ^ inkNext) & dot);
    const auto hot = reinterpret_cast<Words>(reinterpret_cast<Signed>(nextInk + share) > 127);
    // From masks of all ones: 1 for a dot, 2 for hot, 3 for both.
    Store(row, __builtin_convertvector(hot + hot - dot, Narrow));
    Store(wave.d + t * kWaveLines, d);

    // Entry p - 2 of this lane's rows; the difference of the weights is 2
    // at every tap but the line's own.
    const Words five = 5 * d;
    const Words outer = d4 + d, inner = d3 + d1;
    const Words rowB = outer + 3 * inner + five2;
    const Words b0 = Load<Words>(ringB + ((t - kLag) & (kRing - 1)) * kRingRow);
    const Words rowA = rowB + b0 + 2 * (outer + inner + d2);
    std::int16_t* toA = ringA + (t & (kRing - 1)) * kRingRow;
    std::int16_t* toB = ringB + (t & (kRing - 1)) * kRingRow;
    Store(toA + 1, rowA);
    Store(toB + 1, rowB);
    toA[0] = startA[t + kLag];
    toB[0] = startB[t + kLag];
    // The starting rows' entries have been read ahead of this.
    if (const int j = t - 3 - last * kLag; j >= 0) {
      a[j] = toA[1 + last];
      b[j] = toB[1 + last];
    }

    d4 = d3, d3 = d2, d2 = d1, d1 = d;
    five2 = five1, five1 = five;
    q = share;
    inside = nextInside;
    pixel = next;
    ink = inkNext;
  }
  for (int row = 0; row < steps; row += kWaveLines) {
    Transpose(wave.skewed + row * kWaveLines, kWaveLines, wave.lines + row, Wave::kRows);
  }
}

}  // namespace render::kernels
