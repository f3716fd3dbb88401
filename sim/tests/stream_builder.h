// Builds job streams in the printer's block format for the tests, written
// from the format itself (block headers, commands, line records), so the
// model is checked against the format and not against the driver's code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sim::testing {

using Bytes = std::vector<std::uint8_t>;

// Built with reserve and copies: GCC 12 misreads inserts into vectors made
// from short initializer lists as out of bounds.
inline Bytes operator+(const Bytes& a, const Bytes& b) {
  Bytes out;
  out.reserve(a.size() + b.size());
  for (auto v : a) out.push_back(v);
  for (auto v : b) out.push_back(v);
  return out;
}

inline Bytes Cmd(std::string_view letters) {
  return Bytes{0x1B, 0x00, 0x02} + Bytes(letters.begin(), letters.end());
}

inline Bytes Block(const Bytes& content) {
  const auto n = static_cast<std::uint32_t>(content.size());
  Bytes b = {0x1B,
             '_',
             '0',
             '0',
             static_cast<std::uint8_t>(n >> 24),
             static_cast<std::uint8_t>(n >> 16),
             static_cast<std::uint8_t>(n >> 8),
             static_cast<std::uint8_t>(n)};
  return b + content;
}

// A 386-byte line record from 768 head-dot levels.
inline Bytes Record(const std::vector<int>& dots, int repeat = 1) {
  Bytes b(386, 0);
  b[0] = 0x8C;
  b[1] = static_cast<std::uint8_t>(repeat - 1);
  for (int x = 0; x < 768 && x < static_cast<int>(dots.size()); ++x) {
    if (x < 384) {
      b[2 + x] |= static_cast<std::uint8_t>(dots[x] & 0x0F);
    } else {
      b[2 + x - 384] |= static_cast<std::uint8_t>((dots[x] & 0x0F) << 4);
    }
  }
  return b;
}

inline Bytes PanelBlock(char panel, int heat, int offset, const Bytes& records) {
  const std::string start =
      std::string("C") + panel + "," + std::to_string(heat) + "," + std::to_string(offset) + ",0;";
  return Block(Cmd(start) + records + Cmd("c"));
}

inline Bytes CardStart(bool small_size = false) {
  return Block((small_size ? Cmd("R") : Bytes{}) + Cmd("XZ"));
}
inline Bytes Ribbon(int code, int kind) {
  return Block(Cmd("J") + Bytes{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(kind)});
}
inline Bytes Flip() { return Block(Cmd("F")); }
inline Bytes CardEnd() { return Block(Cmd("j")); }
inline Bytes MagTrack(int track, int density, const Bytes& data) {
  return Cmd("m") +
         Bytes{static_cast<std::uint8_t>('0' + track), static_cast<std::uint8_t>(density),
               static_cast<std::uint8_t>(data.size())} +
         data;
}

// The head dot of a picture's first pixel on a CR-80 card with the shipped
// imageable area: 2 - 638 + 672 + 79.
inline constexpr int kLeftDot = 115;

// The imageable area of a CR-80 card in dots.
inline constexpr int kAreaWidth = 634;
inline constexpr int kAreaHeight = 1011;

struct PanelData {
  Bytes records;
  int offset = 0;  // 2 x the leading blank lines
};

// Line records of a picture over the imageable area (level 0..15 at x, y)
// as the driver feeds a side: the front top row first and left to right;
// the back of a two-sided card bottom row first and right to left. Blank
// lines at either end are left out, equal lines share a record.
inline PanelData PictureRecords(const std::function<int(int, int)>& level, bool back) {
  std::vector<std::vector<int>> lines;
  for (int n = 0; n < kAreaHeight; ++n) {
    const int y = back ? kAreaHeight - 1 - n : n;
    std::vector<int> dots(768, 0);
    for (int i = 0; i < kAreaWidth; ++i)
      dots[kLeftDot + i] = level(back ? kAreaWidth - 1 - i : i, y);
    lines.push_back(dots);
  }
  auto blank = [](const std::vector<int>& d) {
    for (int v : d) {
      if (v != 0) return false;
    }
    return true;
  };
  std::size_t first = 0, last = lines.size();
  while (first < last && blank(lines[first])) ++first;
  while (last > first && blank(lines[last - 1])) --last;
  PanelData out;
  out.offset = 2 * static_cast<int>(first);
  for (std::size_t n = first; n < last;) {
    std::size_t run = 1;
    while (n + run < last && run < 256 && lines[n + run] == lines[n]) ++run;
    out.records = out.records + Record(lines[n], static_cast<int>(run));
    n += run;
  }
  return out;
}

// A single-sided resin card with one panel.
inline Bytes SimpleCard(const Bytes& records, int offset = 0) {
  return CardStart() + Ribbon(2, 127) + PanelBlock('3', 10, offset, records) + CardEnd();
}

}  // namespace sim::testing
