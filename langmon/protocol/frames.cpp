/*
 * Builds the printer's command frames as byte vectors. AppendFrame writes the command prefix, the
 * letters and the argument, and the other builders compose their frames from it: the cancel
 * command, the card move sequences and the setting writes. ParseDecimal reads the numbers in the
 * printer's answer texts.
 */
#include "langmon/protocol/frames.h"

#include <cstdio>
#include <limits>

namespace langmon::protocol {

void AppendFrame(Bytes& out, std::string_view letters, std::string_view argument) {
  out.insert(out.end(), std::begin(kCommandPrefix), std::end(kCommandPrefix));
  out.insert(out.end(), letters.begin(), letters.end());
  out.insert(out.end(), argument.begin(), argument.end());
}

Bytes Frame(std::string_view letters, std::string_view argument) {
  Bytes out;
  AppendFrame(out, letters, argument);
  return out;
}

Bytes CancelCommand() {
  // The zero padding comes before the frame, so the command ends with the prefix and "XC".
  Bytes out(kCancelPadding, 0);
  AppendFrame(out, "XC");
  return out;
}

Bytes MoveSequence(int position) {
  Bytes out;
  // Positions 0 and 1 share the single "e" frame, and positions 3 to 5 share the same two frames.
  switch (position) {
    case 0:
    case 1: AppendFrame(out, "e"); break;
    case 2:
      AppendFrame(out, "i");
      AppendFrame(out, "S1");
      break;
    case 3:
    case 4:
    case 5:
      AppendFrame(out, "P1L");
      AppendFrame(out, "i");
      break;
    case 6:
      AppendFrame(out, "i");
      AppendFrame(out, "r");
      break;
    default: break;
  }
  return out;
}

void AppendSettingWrite(Bytes& out, SettingGroup group, int index, int value) {
  char text[32];
  // For index 3 and value -5 the argument is "3,-5T\r" after the letters "TE" or "TF". Two ints
  // need at most 25 characters here, so n is always the full length.
  int n = std::snprintf(text, sizeof text, "%d,%dT\r", index, value);
  const char letters[2] = {'T', static_cast<char>(group)};
  AppendFrame(out, std::string_view(letters, 2),
              std::string_view(text, static_cast<std::size_t>(n)));
}

std::int32_t ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\v' || text[i] == '\f')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  // The limit is one past INT32_MAX, so "-2147483648" still yields INT32_MIN. Clamping inside the
  // loop keeps long digit runs from overflowing the 64-bit value.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) value = -value;
  // Only the positive side can exceed the range: "+2147483648" reaches kLimit and is cut back to
  // INT32_MAX.
  if (value > std::numeric_limits<std::int32_t>::max())
    value = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

}  // namespace langmon::protocol
