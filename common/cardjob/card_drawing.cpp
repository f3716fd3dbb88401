#include "common/cardjob/card_drawing.h"

#include <algorithm>
#include <cmath>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace cardjob {

RECTL Fit(SIZEL page, const platform::gdi::ImageSource& image) {
  const double scale = std::min(page.cx / image.width(), page.cy / image.height());
  const LONG w = std::max<LONG>(1, std::lround(image.width() * scale));
  const LONG h = std::max<LONG>(1, std::lround(image.height() * scale));
  const LONG left = (page.cx - w) / 2, top = (page.cy - h) / 2;
  return {left, top, left + w, top + h};
}

bool DrawTracks(platform::gdi::PrinterDC& dc, std::span<const std::string, 3> tracks,
                std::string* error) {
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
