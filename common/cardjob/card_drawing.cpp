#include "common/cardjob/card_drawing.h"

#include <algorithm>
#include <cmath>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace cardjob {

namespace {
constexpr std::size_t kTrackTextMax = 127;  // what the driver keeps of a track text
}

RECTL Fit(SIZEL page, const platform::gdi::ImageSource& image) {
  const double scale = std::min(page.cx / image.width(), page.cy / image.height());
  const LONG w = std::max<LONG>(1, std::lround(image.width() * scale));
  const LONG h = std::max<LONG>(1, std::lround(image.height() * scale));
  const LONG left = (page.cx - w) / 2, top = (page.cy - h) / 2;
  return {left, top, left + w, top + h};
}

std::string CheckTrack(int track, const std::string& text) {
  const std::string name = "track " + std::to_string(track);
  if (text.size() > kTrackTextMax)
    return name + " holds at most " + std::to_string(kTrackTextMax) + " characters";
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7E) return name + " takes printable ASCII characters only";
  }
  return {};
}

bool DrawTracks(platform::gdi::PrinterDC& dc, const Tracks& tracks, std::string* error) {
  platform::gdi::TextFont font;
  font.pixel_size = dc.PointsToPixels(8);
  for (int t = 0; t < 3; ++t) {
    if (tracks[t].empty()) continue;
    const std::string text = "~" + std::to_string(t + 1) + tracks[t];
    if (!dc.DrawText({0, static_cast<LONG>(t * 2 * font.pixel_size)}, font, text)) {
      *error =
          "cannot send track " + std::to_string(t + 1) + ": " + platform::ErrorText(GetLastError());
      return false;
    }
  }
  return true;
}

}  // namespace cardjob
