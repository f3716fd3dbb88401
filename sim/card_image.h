// A card side as a person holding the card sees it: RGB pixels, 300 dpi,
// portrait, top row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/card.h"

namespace sim {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3
  const std::uint8_t* At(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
  }
  std::uint8_t* At(int x, int y) { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// The card in dots: CR-80, or CR-79 for the second card size.
int CardWidthDots(bool small_size);
int CardLengthDots(bool small_size);

// Lays the side's panels onto a white card. The head's last dot of the card
// is dot 751, so a card w dots wide starts at head dot 751 - w; line n of a
// panel lands on row 2 + offset / 2 + n (the offset counts half lines). The
// flipper turns the card over end to end, so the back's rows and dots come
// out reversed and are turned round to be upright. Levels show as grey (15
// darkest; on resin, level 1 only warms and shows nothing); the overlay
// panel shows as a light tint.
Image RenderSide(const Card& card, int side);

// Writes an 8-bit RGB PNG; false with a reason on failure.
bool WritePng(const Image& image, const std::string& path, std::string& error);

}  // namespace sim
