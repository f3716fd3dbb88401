// Drawing a card's page: a picture fitted to the card, and the magnetic
// track texts sent as marked text, as a card design program sends them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/gdi/printer_dc.h"

namespace cardjob {

using Tracks = std::array<std::string, 3>;

// A rectangle of the page in device units, right and bottom exclusive.
struct PageArea {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The largest rectangle of the image's shape that fits a page of width by
// height, centred.
PageArea Fit(std::int32_t width, std::int32_t height, const platform::gdi::ImageSource& image);

// Draws the image fitted to the device's page; false with the last error set
// when the driver refuses it.
bool DrawFitted(platform::gdi::PrinterDC& dc, const platform::gdi::ImageSource& image);

// Sends each non-empty track text. False with *error when the driver
// refuses one.
bool DrawTracks(platform::gdi::PrinterDC& dc, std::span<const std::string, 3> tracks,
                std::string* error);

}  // namespace cardjob
