// Drawing a card's page: a picture fitted to the card, and the magnetic
// track texts sent as marked text, as a card design program sends them.
#pragma once

#include <array>
#include <span>
#include <string>

#include "platform/gdi/printer_dc.h"

namespace cardjob {

using Tracks = std::array<std::string, 3>;

// The largest rectangle of the image's shape that fits the page, centred.
RECTL Fit(SIZEL page, const platform::gdi::ImageSource& image);

// Sends each non-empty track text. False with *error when the driver
// refuses one.
bool DrawTracks(platform::gdi::PrinterDC& dc, std::span<const std::string, 3> tracks,
                std::string* error);

}  // namespace cardjob
