#include "langmon/line_shift.h"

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
  std::uint8_t old[kLineBytes];
  std::memcpy(old, line.data(), kLineBytes);
  const std::int64_t s = shift;
  if (s > 0 && s < static_cast<std::int64_t>(kLineBytes)) {
    // Both nibbles of byte j come from byte j - s for j >= s, so most of the
    // line moves as whole bytes; only the first s bytes mix the two halves.
    const auto n = static_cast<std::size_t>(s);
    std::memcpy(line.data() + n, old, kLineBytes - n);
    for (std::size_t j = 0; j < n; ++j) {
      line[j] = static_cast<std::uint8_t>((old[kLineBytes - n + j] & 0x0F) << 4);
    }
    return;
  }
  if (s < 0 && s > -static_cast<std::int64_t>(kLineBytes)) {
    const auto n = static_cast<std::size_t>(-s);
    std::memcpy(line.data(), old + n, kLineBytes - n);
    for (std::size_t j = kLineBytes - n; j < kLineBytes; ++j) {
      line[j] = static_cast<std::uint8_t>(old[j + n - kLineBytes] >> 4);
    }
    return;
  }
  for (std::size_t j = 0; j < kLineBytes; ++j) {
    const auto x = static_cast<std::int64_t>(j);
    line[j] = static_cast<std::uint8_t>(Dot(old, x - s) | (Dot(old, x + 384 - s) << 4));
  }
}

}  // namespace langmon
