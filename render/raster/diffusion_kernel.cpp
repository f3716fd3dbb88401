// Resin ribbons by error diffusion: dot or no dot from the ink and the error
// the pixels before left, then the dot's heat level from its thermal
// history. The dots of a group of lines are decided together in a wave (see
// diffusion_wave.h); then each line's levels are computed in order, as the
// history passes from line to line. A white line on settled errors is taken
// without a wave.
#include <cstdint>
#include <cstring>

#include "render/raster/diffusion_wave.h"
#include "render/raster/ink_row.h"
#include "render/raster/kernels.h"
#include "render/raster/record.h"
#include "render/raster/resin_common.h"
#include "render/raster/tables.h"

namespace render::kernels {
namespace {

constexpr int kEntries = 676, kBase = 2;  // error row entries; entry of pixel 0

// A line's dots: 1 a dot, 2 the next pixel counts as a dot; room for whole
// vectors, with 0 left of pixel 0.
struct LineFlags {
  std::uint8_t storage[1 + kMaxLinePixels + 2 * kLanes] = {};
  std::uint8_t* const flags = storage + 1;
};

// Levels and history once the dots are known.
template <bool kBlended>
[[gnu::always_inline]] inline void Levels(const Line& line, const std::uint8_t* flags,
                                          const LevelTable& table) {
  HistoryLevels history(line);
  for (int i = 0; i < line.n; i += kLanes) {
    const Bytes here = LoadBytes(flags + i);
    const Bytes dot = here & 1, next = (here >> 1) & 1;
    history.Step<kBlended>(i, dot, LoadBytes(flags + i - 1) & 1, kBlended ? next : dot & next);
  }
  history.Finish(table);
}

ORVANE_VECTOR_CLONES void LevelsLine(const Line& line, const std::uint8_t* flags,
                                     const LevelTable& table, bool blended) {
  blended ? Levels<true>(line, flags, table) : Levels<false>(line, flags, table);
}

// True when a white line meets errors that all share to 0: every pixel
// then leaves D = 0 and none is a dot (most white lines above any ink).
bool Quiet(const Line& line, const std::int16_t* a) {
  std::uint32_t all = 0xFFFFFF;
  bool small = true;
  for (int j = 0; j < line.n; ++j) {
    all &= line.pixels[j];
    small &= static_cast<unsigned>(a[j] + 47) <= 94u;  // shares to 0
  }
  return (all & 0xFFFFFF) == 0xFFFFFF && small;
}

std::int16_t Wrap(int value) { return static_cast<std::int16_t>(value); }

// What the line with errors D leaves in the margins, which collect what
// falls beyond the line and are never carried into the next line's row.
void AddMargins(int n, int d0, int d1, int dLast2, int dLast, std::int16_t* a, std::int16_t* b) {
  a[-2] = Wrap(a[-2] + 3 * d0);
  a[-1] = Wrap(a[-1] + 5 * d0 + 3 * d1);
  b[-2] = Wrap(b[-2] + d0);
  b[-1] = Wrap(b[-1] + 3 * d0 + d1);
  a[n] = Wrap(a[n] + 7 * dLast + 5 * dLast2);
  a[n + 1] = Wrap(a[n + 1] + 5 * dLast);
  b[n] = Wrap(b[n] + 5 * dLast + 3 * dLast2);
  b[n + 1] = Wrap(b[n + 1] + 3 * dLast);
}

// A quiet line: no dots, D = 0, so the next line's row A is row B and B
// is 0. Only the last pixel's next can count as a dot, by the margin.
void QuietLine(const Line& line, std::int16_t* a, std::int16_t* b, LineFlags& out) {
  const auto n = static_cast<std::size_t>(line.n);
  std::memset(out.flags, 0, n);
  out.flags[n - 1] = a[n] / 48 >= 128 ? 2 : 0;
  std::memcpy(a, b, n * sizeof *a);
  std::memset(b, 0, n * sizeof *b);
}

// Line k of a wave: the last pixel's next by the margin, and the margins
// the line leaves. Its flags, as the levels read them.
std::uint8_t* WaveLine(Wave& wave, const Line& line, int k, std::int16_t* a, std::int16_t* b) {
  const int n = line.n;
  std::uint8_t* flags = wave.Flags(k);
  auto d = [&](int p) { return p >= 0 ? wave.d[wave.At(k, p)] : 0; };
  const int dLast = d(n - 1), dLast2 = d(n - 2);
  const int share = Wrap(a[n] + 7 * dLast + 5 * dLast2) / 48;
  const int dot = flags[n - 1] & 1;
  const int nextInk = dot ? 0 : Ink(line.pixels[n - 1]);
  flags[n - 1] = static_cast<std::uint8_t>(dot | (nextInk + share >= 128 ? 2 : 0));
  AddMargins(n, d(0), n > 1 ? d(1) : 0, dLast2, dLast, a, b);
  return flags;
}

}  // namespace

void DiffusionLines(const Line* lines, int count, std::uint8_t* errorRowA, std::uint8_t* errorRowB,
                    const LevelTable& levels, bool blended) {
  std::int16_t rowA[kEntries], rowB[kEntries];
  std::memcpy(rowA, errorRowA, sizeof rowA);
  std::memcpy(rowB, errorRowB, sizeof rowB);
  std::int16_t* a = rowA + kBase;
  std::int16_t* b = rowB + kBase;
  Wave wave;
  LineFlags flags;
  for (int first = 0; first < count;) {
    if (Quiet(lines[first], a)) {
      QuietLine(lines[first], a, b, flags);
      LevelsLine(lines[first], flags.flags, levels, blended);
      ++first;
      continue;
    }
    const int group = RunWave(lines + first, count - first, a, b, wave);
    for (int k = 0; k < group; ++k) {
      const Line& line = lines[first + k];
      LevelsLine(line, WaveLine(wave, line, k, a, b), levels, blended);
    }
    first += group;
  }
  std::memcpy(errorRowA, rowA, sizeof rowA);
  std::memcpy(errorRowB, rowB, sizeof rowB);
}

}  // namespace render::kernels
