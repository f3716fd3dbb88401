/*
 * Splits a card stream into blocks and turns each block into a short line of text. ReadBlocks
 * walks the 8-byte headers and collects each block's content. Describe calls it, names a block of
 * exactly 512 zero bytes "zero 512", and passes any other block to Commands. Commands prints each
 * prefixed command as its letter and arguments, and each byte outside a command as two hex digits.
 */
#include "render/tests/stream_reader.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/base/byte_order.h"

namespace render::testing {
namespace {

// Every command starts with these three bytes. A byte that is not at such a prefix is printed as
// hex, as in "1B 51 39".
constexpr std::uint8_t kPfx[] = {0x1B, 0x00, 0x02};

bool IsPfx(const std::vector<std::uint8_t>& b, std::size_t at) {
  // The length is checked first, so a prefix cut off at the end of the block is never read past.
  return at + 3 <= b.size() && b[at] == kPfx[0] && b[at + 1] == kPfx[1] && b[at + 2] == kPfx[2];
}

// The commands of a block, each as its letter and printable arguments.
std::string Commands(const std::vector<std::uint8_t>& b) {
  std::string out;
  std::size_t i = 0;
  while (i < b.size()) {
    if (!out.empty()) out += ' ';
    if (!IsPfx(b, i)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X", b[i++]);
      out += hex;
      continue;
    }
    i += 3;
    // A prefix with no letter after it ends the description with "PFX?".
    if (i >= b.size()) return out + "PFX?";
    char letter = static_cast<char>(b[i++]);
    out += letter;
    if (letter == 'X' && i < b.size() && b[i] == 'Z') {
      out += static_cast<char>(b[i++]);
    } else if (letter == 'J' && i + 2 <= b.size()) {
      out += ' ' + std::to_string(b[i]) + ' ' + std::to_string(b[i + 1]);
      i += 2;
    } else if (letter == 'm' && i + 3 <= b.size()) {
      // An 'm' command has two argument bytes and a length n, and its n data bytes are skipped
      // unprinted. For example, "m2 75 n=6" skips 6 bytes.
      std::size_t n = b[i + 2];
      out += std::string(1, static_cast<char>(b[i])) + ' ' + std::to_string(b[i + 1]) +
             " n=" + std::to_string(n);
      i += 3 + n;
    } else if (letter == 'A' || letter == 'O' || letter == 'o' || letter == 'C') {
      while (i < b.size() && !IsPfx(b, i) && b[i] != 0x8C) out += static_cast<char>(b[i++]);
      if (letter == 'C') {
        int records = 0;
        std::string repeats;
        // A record is 386 bytes starting with 0x8C, and its second byte plus one is shown as the
        // repeat count. A second byte of 19 shows as 20. A shorter record at the end stops the
        // loop, and its bytes are then printed as hex.
        while (i + 386 <= b.size() && b[i] == 0x8C) {
          repeats += (records ? "," : "") + std::to_string(b[i + 1] + 1);
          ++records;
          i += 386;
        }
        out += " records " + std::to_string(records) + " (" + repeats + ")";
      }
    }
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // If the file cannot be opened, both iterators are at end and the result is empty.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<Block> ReadBlocks(std::span<const std::uint8_t> s, bool* ok) {
  std::vector<Block> blocks;
  std::size_t i = 0;
  bool good = true;
  while (i < s.size()) {
    // A header is ESC '_' '0' '0' followed by a 4-byte big-endian content length.
    if (i + 8 > s.size() || s[i] != 0x1B || s[i + 1] != '_' || s[i + 2] != '0' || s[i + 3] != '0') {
      good = false;
      break;
    }
    std::uint32_t n = platform::LoadBE32(s.data() + i + 4);
    // A zero length, or a length past the end of the stream, marks the stream bad. Because i + 8
    // <= size was checked above, the subtraction cannot wrap.
    if (n == 0 || n > s.size() - i - 8) {
      good = false;
      break;
    }
    blocks.push_back({{s.begin() + i + 8, s.begin() + i + 8 + n}});
    i += 8 + n;
  }
  if (ok) *ok = good;
  return blocks;
}

std::vector<std::string> Describe(std::span<const std::uint8_t> stream) {
  bool ok = true;
  std::vector<std::string> out;
  for (const Block& b : ReadBlocks(stream, &ok)) {
    bool zeros = b.content.size() == 512;
    for (std::uint8_t v : b.content) zeros = zeros && v == 0;
    out.push_back(zeros ? "zero 512" : Commands(b.content));
  }
  // "BAD" follows the blocks read before the fault, so a test sees both how far parsing got and
  // that it stopped.
  if (!ok) out.push_back("BAD");
  return out;
}

}  // namespace render::testing
