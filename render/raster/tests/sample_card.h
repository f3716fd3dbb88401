// A card-sized 32-bit image for rendering tests and benchmarks: a photo-like
// region, lines of text-like strokes, a coloured bar and white space; or one
// colour all over.
#pragma once

#include <cstdint>
#include <vector>

namespace render::testing {

inline constexpr int kCardPixels = 634;  // CR-80 printable width
inline constexpr int kCardLines = 1011;  // and length

inline std::vector<std::uint32_t> UniformCard(std::uint32_t pixel) {
  return std::vector<std::uint32_t>(static_cast<std::size_t>(kCardPixels) * kCardLines, pixel);
}

inline std::uint32_t Grey(int level) {
  const auto v = static_cast<std::uint32_t>(level < 0 ? 0 : level > 255 ? 255 : level);
  return v | (v << 8) | (v << 16);
}

// Fully inked: grey from white at the left edge to black at the right, and
// lighter towards the top, so every ink level and both neighbours change.
inline std::vector<std::uint32_t> GradientCard() {
  std::vector<std::uint32_t> card(static_cast<std::size_t>(kCardPixels) * kCardLines);
  for (int y = 0; y < kCardLines; ++y) {
    for (int x = 0; x < kCardPixels; ++x) {
      const int ink = 1 + (x * 254 / (kCardPixels - 1)) * (kCardLines + y) / (2 * kCardLines);
      card[static_cast<std::size_t>(y) * kCardPixels + x] = Grey(255 - ink);
    }
  }
  return card;
}

inline std::vector<std::uint32_t> RealisticCard() {
  std::vector<std::uint32_t> card = UniformCard(0xFFFFFF);
  auto at = [&](int x, int y) -> std::uint32_t& {
    return card[static_cast<std::size_t>(y) * kCardPixels + x];
  };
  std::uint32_t noise = 12345;
  // Photo: a shaded face-like oval with grain, 220 x 280 at the top left.
  for (int y = 40; y < 320; ++y) {
    for (int x = 30; x < 250; ++x) {
      noise = noise * 1103515245u + 12345u;
      const int dx = x - 140, dy = y - 180;
      const int shade = (dx * dx) / 60 + (dy * dy) / 90 + 60 + static_cast<int>((noise >> 16) % 24);
      at(x, y) = Grey(shade);
    }
  }
  // Text: rows of strokes 3 pixels wide, glyph-sized gaps, right of the photo
  // and across the lower half.
  auto text = [&](int left, int right, int top, int rows) {
    for (int row = 0; row < rows; ++row) {
      const int base = top + row * 36;
      for (int y = base; y < base + 24; ++y) {
        for (int x = left; x < right; ++x) {
          const int cell = (x - left) % 14;
          const bool stroke = cell < 3 || (cell > 7 && cell < 10 && (y - base) % 12 < 4) ||
                              ((y - base) < 3 && cell < 9);
          if (stroke && ((x - left) / 14 + row) % 7 != 3) at(x, y) = 0x101010;
        }
      }
    }
  };
  text(280, 610, 60, 7);
  text(30, 600, 620, 8);
  // A coloured logo bar.
  for (int y = 360; y < 420; ++y) {
    for (int x = 30; x < 604; ++x) at(x, y) = 0x3050C0 + static_cast<std::uint32_t>(x / 4);
  }
  return card;
}

}  // namespace render::testing
