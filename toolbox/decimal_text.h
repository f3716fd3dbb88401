// Numbers in texts from outside (the printer's values, the profile, what
// the user typed) read the way the C library's atoi and strtol read them,
// without their undefined overflow: leading blanks, a sign, then digits.
#pragma once

#include <climits>
#include <cstddef>
#include <string_view>

namespace toolbox {

struct DecimalPrefix {
  long long value = 0;   // saturates far beyond any 32-bit number
  std::size_t used = 0;  // characters taken; 0 when there were no digits
};

inline DecimalPrefix ReadDecimal(std::string_view text) {
  constexpr long long kCeiling = 1LL << 40;
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  const std::size_t digits_start = at;
  long long value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    if (value < kCeiling) value = value * 10 + (text[at] - '0');
  }
  if (at == digits_start) return {};
  return {negative ? -value : value, at};
}

// atoi: 0 without digits, clamped to int.
inline int AtoiValue(std::string_view text) {
  long long v = ReadDecimal(text).value;
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

}  // namespace toolbox
