// Error diffusion's dots for several lines at once. Within a line the error
// chain from pixel to pixel is serial, but a line needs the errors of the
// line above only up to a few pixels ahead of its own: so each line runs in
// a vector lane of its own, kLag pixels behind the line above, and one step
// moves every line on by a pixel. Internal to the raster library.
#pragma once

#include <cstdint>

#include "render/raster/ink_row.h"
#include "render/raster/kernels.h"
#include "render/raster/record.h"

namespace render::kernels {

// The most lines in one wave: one per 16-bit lane of a vector, 16 where
// the processor has AVX2 (and the build can use it), else 8.
inline constexpr int kWaveLines = 16;

// Pixels a line trails the line above. It reads that line's error row one
// entry ahead of its pixel, final only once that line is three pixels
// further (its error reaches two pixels ahead), so at least 4; more lets a
// step start before the line above's last step has finished.
inline constexpr int kLag = 6;

// A wave's pixels. The steps see them skewed: row r holds in lane k pixel
// r - 1 - k kLag of line k, and 0 (no ink, no error) where that is outside
// the line. Rows go in whole blocks of lanes, so a block of lines turns
// into a block of rows in one transpose.
struct Wave {
  static constexpr int kRows =
      (kMaxLinePixels + 4 + (kWaveLines - 1) * kLag + 2 * kLanes + kWaveLines - 1) / kWaveLines *
      kWaveLines;
  int At(int line, int pixel) const { return (pixel + 1 + line * kLag) * lanes + line; }

  // Line k's flags, after RunWave: 1 a dot; 2 the next pixel counts as a
  // dot. Readable a vector either side of the line.
  std::uint8_t* Flags(int k) { return lines + k * kRows + 1 + k * kLag; }

  std::uint8_t skewed[kRows * kWaveLines];  // inks; each row's flags once its step is done
  std::int16_t d[kRows * kWaveLines];       // the error a pixel leaves, skewed
  std::uint8_t lines[kWaveLines * kRows];   // line k from byte k kRows, as rows are skewed
  int lanes = kWaveLines;                   // lines in a step, as RunWave set it
};

// Decides the first lines of lines[0..count) (all of n pixels), as many as
// a step takes, on the error rows a and b (at the entry of pixel 0) into
// wave, and returns how many. The flag 2 of a line's last pixel is left to
// the caller: it depends on the margin. Leaves in entries 0..n-1 of a and b
// the rows after the last line decided; the margins are the caller's too.
int RunWave(const Line* lines, int count, std::int16_t* a, std::int16_t* b, Wave& wave);

}  // namespace render::kernels
