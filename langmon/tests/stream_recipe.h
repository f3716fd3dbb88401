// Job streams built from a recipe of bytes, so a fuzzer or a random source
// reaches block headers, panels, lines and commands instead of noise only.
// Lengths in headers are sometimes wrong on purpose.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "langmon/tests/stream_builder.h"

namespace langmon::testing {

class Recipe {
 public:
  explicit Recipe(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool empty() const { return at_ >= bytes_.size(); }
  std::uint8_t Next() { return empty() ? 0 : bytes_[at_++]; }
  std::uint32_t Next16() { return Next() | (std::uint32_t{Next()} << 8); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// Piece by piece: each recipe byte picks a piece and the next bytes its
// details.
inline Stream StreamFromRecipe(Recipe& r, std::size_t max_size = 1 << 16) {
  Stream out;
  Stream block;
  auto close_block = [&](int error) {
    std::uint32_t length = static_cast<std::uint32_t>(block.size());
    if (error == 1) length += r.Next() % 8;
    if (error == 2) length -= std::min<std::uint32_t>(length, r.Next() % 8);
    Append(out, Header(length));
    Append(out, block);
    block.clear();
  };
  while (!r.empty() && out.size() + block.size() < max_size) {
    const std::uint8_t pick = r.Next();
    switch (pick % 12) {
      case 0: close_block(0); break;
      case 1: close_block(pick / 12 % 3); break;
      case 2: Append(block, Command("C3,0,0,0;")); break;
      case 3: {
        Stream line = LineRecord(r.Next());
        for (int i = 0; i < 6; ++i) line[2 + r.Next() % 384] = r.Next();
        Append(block, line);
        break;
      }
      case 4: Append(block, Command("XZ")); break;
      case 5: Append(block, Command("J")), block.push_back(2), block.push_back(127); break;
      case 6: Append(block, Command("j")); break;
      case 7: {
        Stream m = Command("m2");
        const std::uint8_t n = r.Next() % 40;
        m.push_back(210), m.push_back(n);
        for (int i = 0; i < n; ++i) m.push_back(r.Next());
        Append(block, m);
        break;
      }
      case 8: Append(block, Command("F")); break;
      case 9: block.push_back(r.Next()); break;
      case 10: block.push_back(0x8C), block.push_back(r.Next()); break;
      default: {
        const std::uint8_t n = r.Next() % 16;
        for (int i = 0; i < n; ++i) block.push_back(r.Next() % 4 == 0 ? 0x1B : r.Next());
      }
    }
  }
  if (!block.empty()) close_block(0);
  return out;
}

// Buffer sizes for a stream, from the recipe's remaining bytes (or 4096).
inline std::vector<std::size_t> CutsFromRecipe(Recipe& r, std::size_t size) {
  std::vector<std::size_t> cuts;
  std::size_t at = 0;
  while (true) {
    const std::uint32_t step = r.empty() ? 4096 : 1 + r.Next16() % 1500;
    at += step;
    if (at >= size) break;
    cuts.push_back(at);
  }
  return cuts;
}

}  // namespace langmon::testing
