#include "langmon/protocol/line_shift.h"

#include <algorithm>
#include <cstring>

namespace langmon {
namespace {

// Old dot at index x, 0 outside the line.
inline std::uint8_t Dot(const std::uint8_t* line, std::int64_t x) {
  if (x < 0 || x >= kLineDots) return 0;
  return x < static_cast<std::int64_t>(kLineBytes) ? (line[x] & 0x0F) : (line[x - 384] >> 4);
}

}  // namespace

void ShiftLine(std::span<std::uint8_t, kLineBytes> line, std::int32_t shift) {
  if (shift == 0) return;
  std::uint8_t* p = line.data();
  const std::int64_t s = shift;
  std::uint8_t saved[kLineBytes];
  if (s > 0 && s < static_cast<std::int64_t>(kLineBytes)) {
    // Both nibbles of byte j come from byte j - s for j >= s, so most of the
    // line moves as whole bytes; the first s bytes take the low nibbles of
    // the last s bytes as their high nibbles.
    const auto n = static_cast<std::size_t>(s);
    std::memcpy(saved, p + kLineBytes - n, n);
    std::memmove(p + n, p, kLineBytes - n);
    for (std::size_t j = 0; j < n; ++j) p[j] = static_cast<std::uint8_t>((saved[j] & 0x0F) << 4);
    return;
  }
  if (s < 0 && s > -static_cast<std::int64_t>(kLineBytes)) {
    const auto n = static_cast<std::size_t>(-s);
    std::memcpy(saved, p, n);
    std::memmove(p, p + n, kLineBytes - n);
    for (std::size_t j = 0; j < n; ++j)
      p[kLineBytes - n + j] = static_cast<std::uint8_t>(saved[j] >> 4);
    return;
  }
  // Shifts of a whole half line or more: dot by dot.
  std::memcpy(saved, p, kLineBytes);
  for (std::size_t j = 0; j < kLineBytes; ++j) {
    const auto x = static_cast<std::int64_t>(j);
    p[j] = static_cast<std::uint8_t>(Dot(saved, x - s) | (Dot(saved, x + 384 - s) << 4));
  }
}

}  // namespace langmon
