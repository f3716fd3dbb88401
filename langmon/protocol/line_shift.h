// Moves one print line sideways. A line is 384 bytes holding 768 four-bit
// dots: dot x (x < 384) in the low nibble of byte x, dot x (x >= 384) in the
// high nibble of byte x - 384.
#pragma once

#include <cstdint>
#include <span>

namespace langmon {

inline constexpr std::size_t kLineBytes = 384;
inline constexpr int kLineDots = 768;

// Dot x + shift receives old dot x; dots that receive nothing become 0.
// A positive shift moves the image towards higher dot numbers.
void ShiftLine(std::span<std::uint8_t, kLineBytes> line, std::int32_t shift);

}  // namespace langmon
