// Job streams for the tests: block headers, panel starts and line records.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/byte_order.h"

namespace langmon::testing {

using Stream = std::vector<std::uint8_t>;

inline void Append(Stream& s, std::string_view bytes) {
  s.insert(s.end(), bytes.begin(), bytes.end());
}
inline void Append(Stream& s, const Stream& bytes) {
  s.insert(s.end(), bytes.begin(), bytes.end());
}

inline Stream Header(std::uint32_t length) {
  Stream h = {0x1B, 0x5F, 0x30, 0x30, 0, 0, 0, 0};
  platform::StoreBE32(h.data() + 4, length);
  return h;
}

// A block: the header and its content.
inline Stream Block(const Stream& content) {
  Stream s = Header(static_cast<std::uint32_t>(content.size()));
  Append(s, content);
  return s;
}

inline Stream Command(std::string_view letters_and_args) {
  Stream s = {0x1B, 0x00, 0x02};
  Append(s, letters_and_args);
  return s;
}

// A line record whose dot x holds (x % 15) + 1, so every dot is non-zero.
inline Stream LineRecord(std::uint8_t repeat = 0) {
  Stream s = {0x8C, repeat};
  for (int x = 0; x < 384; ++x) {
    const int low = x % 15 + 1;
    const int high = (x + 384) % 15 + 1;
    s.push_back(static_cast<std::uint8_t>(low | (high << 4)));
  }
  return s;
}

// A resin panel block with the given line records.
inline Stream PanelBlock(int lines) {
  Stream content = Command("C3,0,0,0;");
  for (int i = 0; i < lines; ++i) Append(content, LineRecord(static_cast<std::uint8_t>(i)));
  Append(content, Command("c"));
  return Block(content);
}

}  // namespace langmon::testing
