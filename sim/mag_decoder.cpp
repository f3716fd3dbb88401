#include "sim/mag_decoder.h"

#include <bit>
#include <optional>
#include <vector>

namespace sim {
namespace {

// Bits in stripe order: the first bit is the lowest bit of the first byte.
std::vector<std::uint8_t> Bits(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> bits;
  bits.reserve(data.size() * 8);
  for (std::uint8_t byte : data) {
    for (int b = 0; b < 8; ++b) bits.push_back((byte >> b) & 1);
  }
  return bits;
}

std::uint32_t CharAt(const std::vector<std::uint8_t>& bits, std::size_t at, int size) {
  std::uint32_t c = 0;
  for (int b = 0; b < size; ++b) c |= static_cast<std::uint32_t>(bits[at + b]) << b;
  return c;
}

int IsoLeadingBits(int density) {
  switch (density) {
    case 75: return 22;
    case 128: return 40;
    case 210: return 62;
    default: return -1;
  }
}

// ISO characters from a start bit: each with odd parity, ended by an
// all-zero character (odd parity never gives one) or the end of the bits;
// the last character read is the LRC.
std::optional<std::string> ReadIso(const std::vector<std::uint8_t>& bits, std::size_t start,
                                   int size, char offset) {
  const std::uint32_t data_mask = (1u << (size - 1)) - 1;
  std::vector<std::uint32_t> chars;
  for (std::size_t at = start; at + size <= bits.size(); at += size) {
    std::uint32_t c = CharAt(bits, at, size);
    if (c == 0) break;
    if (std::popcount(c) % 2 != 1) return std::nullopt;
    chars.push_back(c & data_mask);
  }
  if (chars.empty()) return std::nullopt;
  std::uint32_t lrc = 0;
  for (std::size_t i = 0; i + 1 < chars.size(); ++i) lrc ^= chars[i];
  if (lrc != chars.back()) return std::nullopt;
  std::string text;
  for (std::size_t i = 0; i + 1 < chars.size(); ++i) text += static_cast<char>(chars[i] + offset);
  return text;
}

DecodedTrack DecodeIso(int track, int density, std::span<const std::uint8_t> data) {
  DecodedTrack out{track, density, "ISO", {}, false};
  const int size = track == 1 ? 7 : 5;
  const char offset = track == 1 ? ' ' : '0';
  const int leading = IsoLeadingBits(density);
  const auto bits = Bits(data);
  std::size_t first_one = 0;
  while (first_one < bits.size() && bits[first_one] == 0) ++first_one;
  if (leading < 0 || first_one == bits.size()) return out;
  // Whole padding bytes may precede the leading zeros; the first character
  // holds the first set bit, which fixes where it starts.
  for (std::size_t pad = 0; pad * 8 + leading <= first_one; ++pad) {
    const std::size_t start = pad * 8 + leading;
    if (first_one >= start + size) continue;
    if (auto text = ReadIso(bits, start, size, offset)) {
      out.text = *text;
      out.valid = true;
      return out;
    }
  }
  return out;
}

// JIS II: 64 zero bits, then 8-bit characters sent last first and most
// significant bit first; reading the character area backwards gives them
// in order, lowest bit first: 0x7F, text, 0x7F, LRC, zero fill.
std::optional<std::string> DecodeJis(std::span<const std::uint8_t> data) {
  constexpr std::size_t kLeading = 64;
  auto bits = Bits(data);
  if (bits.size() < kLeading + 8 * 3) return std::nullopt;
  for (std::size_t i = 0; i < kLeading; ++i) {
    if (bits[i] != 0) return std::nullopt;
  }
  std::vector<std::uint8_t> area(bits.rbegin(), bits.rend() - kLeading);
  const std::size_t count = area.size() / 8;
  std::vector<std::uint8_t> chars;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t c = CharAt(area, i * 8, 8);
    if (std::popcount(c) % 2 != 0) return std::nullopt;
    chars.push_back(static_cast<std::uint8_t>(c & 0x7F));
  }
  if (chars.empty() || chars[0] != 0x7F) return std::nullopt;
  std::uint8_t lrc = 0;
  std::string text;
  for (std::size_t i = 1; i + 1 < chars.size(); ++i) {
    lrc ^= chars[i];
    if (chars[i] == 0x7F) {
      if (chars[i + 1] != lrc) return std::nullopt;
      return text;
    }
    text += static_cast<char>(chars[i]);
  }
  return std::nullopt;
}

}  // namespace

DecodedTrack DecodeTrack(int track, int density, std::span<const std::uint8_t> data) {
  if (track == 2 && density == 210) {
    if (auto text = DecodeJis(data)) return {track, density, "JIS II", *text, true};
  }
  return DecodeIso(track, density, data);
}

}  // namespace sim
