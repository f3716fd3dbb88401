// The printer's command protocol: every command is ESC 00 02, one to three
// letters and, for some, an argument text. There is no length field and no
// checksum; answers are text after a prefix that ends in a colon.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/protocol/command_prefix.h"

namespace langmon::protocol {

using Bytes = std::vector<std::uint8_t>;

using common::protocol::kCommandPrefix;

// Answers are read as one block of at most this many bytes.
inline constexpr std::size_t kMaxAnswer = 2048;
inline constexpr std::uint32_t kAnswerDelayMs = 250;
inline constexpr std::uint32_t kAnswerTimeoutMs = 3000;
inline constexpr std::size_t kCancelPadding = 512;

// Appends one frame: the introducer, the letters, then the argument text.
void AppendFrame(Bytes& out, std::string_view letters, std::string_view argument = {});
Bytes Frame(std::string_view letters, std::string_view argument = {});

// 512 zero bytes, then "XC": 517 bytes in all.
Bytes CancelCommand();

// The card move sequence for a position 0-6; empty for any other position.
Bytes MoveSequence(int position);

// "TE" (printer settings) or "TF" (flipper settings) followed by
// "<index>,<value>T\r".
enum class SettingGroup : char { kPrinter = 'E', kFlipper = 'F' };
void AppendSettingWrite(Bytes& out, SettingGroup group, int index, int value);

// Decimal conversion as the protocol's texts need it: leading blanks, an
// optional sign, then digits up to the first non-digit; no digits give 0.
// Values beyond 32 bits saturate.
std::int32_t ParseDecimal(std::string_view text);

}  // namespace langmon::protocol

// Returns a command's fixed frame, built once, from a function returning a
// byte span.
#define LANGMON_STATIC_FRAME(letters)                                                   \
  static const ::langmon::protocol::Bytes kFrame = ::langmon::protocol::Frame(letters); \
  return kFrame
