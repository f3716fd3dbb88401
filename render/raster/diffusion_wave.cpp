// Jarvis-Judice-Ninke over 16-bit rows, every line in a lane of its own.
// With D the error a pixel leaves, pixel p of a line has the error
//   A[p] + 7 D[p-1] + 5 D[p-2]
// where A is the row the line above left:
//   A'[j] = B[j] + 3 D[j-2] + 5 D[j-1] + 7 D[j] + 5 D[j+1] + 3 D[j+2]
//   B'[j] = D[j-2] + 3 D[j-1] + 5 D[j] + 3 D[j+1] + D[j+2]
// A lane finishes entry p - 2 of its rows at pixel p and the lane below
// reads them from a ring of the last steps' rows: loading a ring row one
// lane early hands every lane its neighbour's entry, and lane 0 the rows
// the wave started on, which each ring row holds ahead of the lanes. All
// sums wrap at 16 bits as the rows do.
#include "render/raster/diffusion_wave.h"

#include <cstring>
#include <utility>

#if defined(__x86_64__) && !defined(__clang__) && !defined(ORVANE_NO_AVX2_PATH)
// GCC builds 16-lane steps for AVX2 beside the baseline's 8-lane ones;
// clang refuses 32-byte vectors in helpers outside an AVX2 function.
#define ORVANE_HAVE_AVX2_PATH 1
#endif

namespace render::kernels {
namespace {

constexpr int kRing = 16;  // steps of rows kept, a power of two
static_assert(kLag >= 4 && kLag < kRing);

template <class V>
[[gnu::always_inline]] inline V Load(const void* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V>
[[gnu::always_inline]] inline void Store(void* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// The vectors of a step of 8 or 16 lines.
template <int kWidth>
struct Vectors;
template <>
struct Vectors<8> {
  using Words = std::uint16_t __attribute__((vector_size(16)));
  using Signed = std::int16_t __attribute__((vector_size(16)));
  using Narrow = std::uint8_t __attribute__((vector_size(8)));
};
template <>
struct Vectors<16> {
  using Words = std::uint16_t __attribute__((vector_size(32)));
  using Signed = std::int16_t __attribute__((vector_size(32)));
  using Narrow = std::uint8_t __attribute__((vector_size(16)));
};

// A wave of kWidth lines, one per 16-bit lane.
template <int kWidth>
struct Waves {
  static_assert(kWidth <= kWaveLines);
  using Words = typename Vectors<kWidth>::Words;
  using Signed = typename Vectors<kWidth>::Signed;
  using Narrow = typename Vectors<kWidth>::Narrow;
  static constexpr int kRingRow = kWidth + 1;  // the starting rows' entry, then one per lane

  [[gnu::always_inline]] static Words Widen(Narrow v) { return __builtin_convertvector(v, Words); }

  // The bytes of x and y interleaved, from byte kFrom of each.
  template <int kFrom, std::size_t... I>
  [[gnu::always_inline]] static Narrow Zip(Narrow x, Narrow y, std::index_sequence<I...>) {
    return __builtin_shufflevector(x, y, (I % 2 ? kWidth : 0) + kFrom + static_cast<int>(I / 2)...);
  }

  // Transposes kWidth rows of kWidth bytes, fromStep bytes apart at from,
  // into to, toStep apart. Each round interleaves row i with row i + half:
  // the bits of a byte's row and column number rotate by one, so after
  // log2(kWidth) rounds rows have become columns.
  [[gnu::always_inline]] static void Transpose(const std::uint8_t* from, int fromStep,
                                               std::uint8_t* to, int toStep) {
    constexpr int kHalf = kWidth / 2;
    constexpr auto kAll = std::make_index_sequence<kWidth>();
    Narrow rows[kWidth], next[kWidth];
    for (int i = 0; i < kWidth; ++i) rows[i] = Load<Narrow>(from + i * fromStep);
    for (int round = 1; round < kWidth; round *= 2) {
      for (int i = 0; i < kHalf; ++i) {
        next[2 * i] = Zip<0>(rows[i], rows[i + kHalf], kAll);
        next[2 * i + 1] = Zip<kHalf>(rows[i], rows[i + kHalf], kAll);
      }
      std::memcpy(rows, next, sizeof rows);
    }
    for (int i = 0; i < kWidth; ++i) Store(to + i * toStep, rows[i]);
  }

  [[gnu::always_inline]] static int Run(const Line* lines, int count, std::int16_t* a,
                                        std::int16_t* b, Wave& wave) {
    count = count < kWidth ? count : kWidth;
    wave.lanes = kWidth;
    const int n = lines[0].n;
    const int steps = n + 3 + (count - 1) * kLag;
    const auto width = static_cast<std::uint16_t>(n);
    std::memset(wave.lines, 0, sizeof wave.lines);
    for (int k = 0; k < count; ++k) InkLine(lines[k].pixels, n, wave.Flags(k));
    for (int row = 0; row <= steps; row += kWidth) {  // the last step reads one row ahead
      Transpose(wave.lines + row, Wave::kRows, wave.skewed + row * kWidth, kWidth);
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

    // Each lane's pixel; before the line it wraps to far beyond it, so one
    // unsigned compare tells whether a pixel is the line's.
    Words pixel;
    for (int k = 0; k < kWidth; ++k) pixel[k] = static_cast<std::uint16_t>(-1 - k * kLag);
    Words q{};                     // the share of the error, error / 48
    Words d4{}, d3{}, d2{}, d1{};  // D of the pixels 4 .. 1 before
    Words five2{}, five1{};        // 5 D of the pixels 2 and 1 before
    Words inside{};                // the pixel is the line's
    Words ink = Widen(Load<Narrow>(wave.skewed));
    const int last = count - 1;  // the lane whose rows the wave leaves
    for (int t = 0; t < steps; ++t) {
      std::uint8_t* row = wave.skewed + t * kWidth;
      const Words inkNext = Widen(Load<Narrow>(row + kWidth));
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
      Store(wave.d + t * kWidth, d);

      // Entry p - 2 of this lane's rows; A's weights are B's plus 2 at
      // every tap.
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
      // The last lane's rows are what the wave leaves.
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
    for (int row = 0; row < steps; row += kWidth) {
      Transpose(wave.skewed + row * kWidth, kWidth, wave.lines + row, Wave::kRows);
    }
    return count;
  }
};

#if ORVANE_HAVE_AVX2_PATH
__attribute__((target("avx2"))) int RunAvx2(const Line* lines, int count, std::int16_t* a,
                                            std::int16_t* b, Wave& wave) {
  return Waves<16>::Run(lines, count, a, b, wave);
}
#endif

int RunBaseline(const Line* lines, int count, std::int16_t* a, std::int16_t* b, Wave& wave) {
  return Waves<8>::Run(lines, count, a, b, wave);
}

using RunFunction = int (*)(const Line*, int, std::int16_t*, std::int16_t*, Wave&);

RunFunction Choose() {
#if ORVANE_HAVE_AVX2_PATH
  if (__builtin_cpu_supports("avx2")) return RunAvx2;
#endif
  return RunBaseline;
}

}  // namespace

int RunWave(const Line* lines, int count, std::int16_t* a, std::int16_t* b, Wave& wave) {
  static const RunFunction chosen = Choose();
  return chosen(lines, count, a, b, wave);
}

}  // namespace render::kernels
