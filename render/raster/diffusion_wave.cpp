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

}  // namespace

ORVANE_VECTOR_CLONES void RunWave(const Line* lines, int count, std::int16_t* a, std::int16_t* b,
                                  Wave& wave) {
  const int n = lines[0].n;
  const int steps = n + 3 + (count - 1) * kLag;
  const auto width = static_cast<std::int16_t>(n);
  std::memset(wave.ink, 0, static_cast<std::size_t>(steps + 1) * kWaveLines);
  for (int k = 0; k < count; ++k) {
    const Inks inks(lines[k]);
    std::uint8_t* to = wave.ink + Wave::At(k, 0);
    for (int p = 0; p < n; ++p) to[p * kWaveLines] = inks.ink[p];
  }

  // The starting rows' entry that ring row r holds ahead of lane 0: A's
  // for lane 0's next pixel kLag - 3 steps on, B's for its entry p - 2
  // kLag steps on.
  auto entry = [n](const std::int16_t* row, int r) {
    const int j = r + kLag - 3;
    return j >= 0 && j < n ? row[j] : std::int16_t{0};
  };
  std::int16_t ringA[kRing * kRingRow] = {}, ringB[kRing * kRingRow] = {};
  for (int r = -kLag; r < 0; ++r) {
    ringA[(r & (kRing - 1)) * kRingRow] = entry(a, r);
    ringB[(r & (kRing - 1)) * kRingRow] = entry(b, r);
  }

  Signed pixel;  // each lane's pixel
  for (int k = 0; k < kWaveLines; ++k) pixel[k] = static_cast<std::int16_t>(-1 - k * kLag);
  Words q{};                     // the share of the error, error / 48
  Words d4{}, d3{}, d2{}, d1{};  // D of the pixels 4 .. 1 before
  Words inside{};                // the pixel is the line's
  const int last = count - 1;    // the lane whose rows the wave leaves
  for (int t = 0; t < steps; ++t) {
    const Words ink = Widen(Load<Narrow>(wave.ink + t * kWaveLines));
    const Words inkNext = Widen(Load<Narrow>(wave.ink + (t + 1) * kWaveLines));
    // A dot takes 255 of ink + q, and D is what stays.
    const Words c = ink + q;
    const auto dot = reinterpret_cast<Words>(reinterpret_cast<Signed>(c) > 127);
    const Words d = (c - (dot & 255)) & inside;
    // The next pixel's error; the part known before q is summed apart, so
    // the chain from one share to the next is short. Outside the line it
    // is 0, so a lane enters its line with D and q at 0.
    const Signed next = pixel + 1;
    const auto nextInside = reinterpret_cast<Words>((next >= 0) & (next < width));
    const Words above = Load<Words>(ringA + ((t - kLag + 3) & (kRing - 1)) * kRingRow);
    const Words known = (above + 5 * d1 + 7 * ink) & nextInside;
    const Words error = known + 7 * q - (dot & 1785);
    const Words share = reinterpret_cast<Words>(reinterpret_cast<Signed>(error) / 48);
    // Will the next pixel be a dot: its ink after a dot, else this one's.
    const Words nextInk = ink ^ ((ink ^ inkNext) & dot);
    const auto hot = reinterpret_cast<Words>(reinterpret_cast<Signed>(nextInk + share) > 127);
    Store(wave.flags + t * kWaveLines, __builtin_convertvector((dot & 1) | (hot & 2), Narrow));
    Store(wave.d + t * kWaveLines, d);

    // Entry p - 2 of this lane's rows.
    const Words outer = d4 + d, inner = d3 + d1;
    const Words b0 = Load<Words>(ringB + ((t - kLag) & (kRing - 1)) * kRingRow);
    const Words rowA = b0 + 3 * outer + 5 * inner + 7 * d2;
    const Words rowB = outer + 3 * inner + 5 * d2;
    std::int16_t* toA = ringA + (t & (kRing - 1)) * kRingRow;
    std::int16_t* toB = ringB + (t & (kRing - 1)) * kRingRow;
    Store(toA + 1, rowA);
    Store(toB + 1, rowB);
    toA[0] = entry(a, t);
    toB[0] = entry(b, t);
    // Rows the starting rows' entries were read from ahead of this are
    // free to take the last lane's.
    if (const int j = t - 3 - last * kLag; j >= 0) {
      a[j] = static_cast<std::int16_t>(rowA[last]);
      b[j] = static_cast<std::int16_t>(rowB[last]);
    }

    d4 = d3, d3 = d2, d2 = d1, d1 = d;
    q = share;
    inside = nextInside;
    pixel = next;
  }
}

}  // namespace render::kernels
