// An independent reader of track commands for the tests: takes the bytes
// apart bit by bit, checks every parity bit and the LRC, and gives back the
// text as a card reader would see it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace render::testing {

struct ReaderFormat {
  int density, leadingBits, charBits;
  int parity;  // 0 none, 1 even, 2 odd
  int lrc;     // 0 none, 1 even, 2 odd
  int offset;
  bool jis;
};

struct ReadTrack {
  char digit = 0;
  int padding = 0;  // zero bytes before the bits
  std::string text;
  std::string error;  // empty when parity, LRC and framing are right
};

inline ReadTrack ReadCommand(std::span<const std::uint8_t> cmd, const ReaderFormat& f,
                             int padding) {
  ReadTrack out;
  auto fail = [&](std::string why) {
    out.error = std::move(why);
    return out;
  };
  if (cmd.size() < 7 || cmd[0] != 0x1B || cmd[1] != 0 || cmd[2] != 2 || cmd[3] != 'm')
    return fail("prefix");
  out.digit = static_cast<char>(cmd[4]);
  if (cmd[5] != f.density) return fail("density");
  if (cmd.size() != 7u + cmd[6]) return fail("length byte");
  for (int i = 0; i < padding; ++i) {
    if (cmd[7 + i] != 0) return fail("padding");
  }
  out.padding = padding;
  const auto data = cmd.subspan(7 + padding);
  std::vector<int> bits;
  for (std::uint8_t byte : data) {
    for (int b = 0; b < 8; ++b) bits.push_back((byte >> b) & 1);
  }
  for (int i = 0; i < f.leadingBits; ++i) {
    if (bits.at(i)) return fail("leading bit set");
  }
  std::vector<int> chars;
  for (std::size_t p = f.leadingBits; p + f.charBits <= bits.size(); p += f.charBits) {
    int c = 0;
    for (int b = 0; b < f.charBits; ++b) {
      const int bit = bits[p + b];
      c |= f.jis ? bit << (f.charBits - 1 - b) : bit << b;
    }
    chars.push_back(c);
  }
  if (f.jis) std::reverse(chars.begin(), chars.end());
  const int dataBits = f.parity ? f.charBits - 1 : f.charBits;
  const int dataMask = (1 << dataBits) - 1;
  auto parityOk = [&](int c) {
    if (!f.parity) return true;
    const int ones = __builtin_popcount(static_cast<unsigned>(c));
    return f.parity == 2 ? ones % 2 == 1 : ones % 2 == 0;
  };
  std::size_t i = 0;
  if (f.jis) {
    if (chars.empty() || (chars[0] & dataMask) != 0x7F) return fail("start sentinel");
    i = 1;
  }
  int lrc = f.lrc == 2 ? 0xFF : 0;
  // Characters up to the end: the end sentinel (JIS) or the LRC, which is the
  // character whose data equals the running XOR and after which only zeros follow.
  for (; i < chars.size(); ++i) {
    if (!parityOk(chars[i])) return fail("parity of character " + std::to_string(i));
    if (f.jis && (chars[i] & dataMask) == 0x7F) break;
    if (!f.jis && f.lrc) {
      bool restZero = true;
      for (std::size_t j = i + 1; j < chars.size(); ++j) restZero &= chars[j] == 0;
      if (restZero && ((chars[i] ^ lrc) & dataMask) == 0) break;
    }
    if (!f.jis && !f.lrc) {
      bool restZero = true;
      for (std::size_t j = i; j < chars.size(); ++j) restZero &= chars[j] == 0;
      if (restZero) return out;
    }
    lrc ^= chars[i];
    out.text += static_cast<char>((chars[i] & dataMask) + f.offset);
  }
  if (i == chars.size()) return f.jis || f.lrc ? fail("no end") : out;
  if (f.jis) {
    lrc ^= chars[i++];  // the end sentinel is in the LRC
    if (i == chars.size()) return fail("no LRC");
    if (!parityOk(chars[i])) return fail("LRC parity");
    if (((chars[i] ^ lrc) & dataMask) != 0) return fail("LRC");
    for (++i; i < chars.size(); ++i) {
      if (chars[i] != 0) return fail("fill");
    }
  }
  return out;
}

}  // namespace render::testing
