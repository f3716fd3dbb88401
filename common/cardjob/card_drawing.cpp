/*
 * Scales an image to fit a printer page, centred, and writes the magnetic track texts as small
 * marked lines at the top of the page.
 */
#include "common/cardjob/card_drawing.h"

#include <algorithm>
#include <cmath>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace cardjob {

PageArea Fit(std::int32_t width, std::int32_t height, const platform::gdi::ImageSource& image) {
  // The smaller ratio keeps the aspect. For example, page 1000x800 and image 500x200 give scale 2,
  // an area of 1000x400 at top 200, and so {0, 200, 1000, 600}.
  const double scale = std::min(width / image.width(), height / image.height());
  // At least one pixel each way, however small the scale.
  const auto w = std::max<std::int32_t>(1, std::lround(image.width() * scale));
  const auto h = std::max<std::int32_t>(1, std::lround(image.height() * scale));
  const std::int32_t left = (width - w) / 2, top = (height - h) / 2;
  return {left, top, left + w, top + h};
}

bool DrawFitted(platform::gdi::PrinterDC& dc, const platform::gdi::ImageSource& image) {
  const auto page = dc.PageSize();
  const PageArea area = Fit(page.cx, page.cy, image);
  return dc.DrawImage(image, {area.left, area.top, area.right, area.bottom}) != 0;
}

bool DrawTracks(platform::gdi::PrinterDC& dc, std::span<const std::string, 3> tracks,
                std::string* error) {
  platform::gdi::TextFont font;
  font.pixel_size = dc.PointsToPixels(8);
  // Track t goes on row t*2 of the font size, prefixed ~1 to ~3. An empty track leaves its row
  // blank, and the first failed line stops the loop with *error set, so error must not be null.
  for (int t = 0; t < 3; ++t) {
    if (tracks[t].empty()) continue;
    const std::string text = "~" + std::to_string(t + 1) + tracks[t];
    if (!dc.DrawText({0, static_cast<std::int32_t>(t * 2 * font.pixel_size)}, font, text)) {
      *error =
          "cannot send track " + std::to_string(t + 1) + ": " + platform::ErrorText(GetLastError());
      return false;
    }
  }
  return true;
}

}  // namespace cardjob
