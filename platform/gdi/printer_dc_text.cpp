// Text on a printer device context: the string object the driver sees, and
// the engine's own drawing when the driver does not take the text.
#include <cmath>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/gdi/printer_dc.h"
#include "platform/gdi/text_layout.h"
#include "platform/gdi/vector_plugin.h"

namespace platform::gdi {

BOOL PrinterDC::DrawText(POINTL top_left, const TextFont& font, std::string_view utf8,
                         const TextOptions& options) {
  if (!(font.pixel_size > 0)) return Fail(ERROR_INVALID_PARAMETER);
  if (!LoadVectorPlugin()) return Fail(ERROR_MOD_NOT_FOUND);
  const TextExtent extent = MeasureText(font, utf8);
  std::vector<WCHAR> chars;
  if (options.by_glyph_index) {
    chars = ShapeGlyphIndices(font, utf8);
  } else {
    const WString wide = ToWide(utf8);
    chars.assign(wide.begin(), wide.end());
  }

  STROBJ str{};
  str.cGlyphs = static_cast<ULONG>(chars.size());
  str.flAccel = options.by_glyph_index ? SO_GLYPHINDEX_TEXTOUT : 0;
  str.pwszOrg = chars.data();
  // The line's box from the font's metrics, not the ink, so every text of
  // one font on one line has the same top and bottom.
  str.rclBkGround = {top_left.x, top_left.y,
                     top_left.x + static_cast<LONG>(std::ceil(extent.width)),
                     top_left.y + static_cast<LONG>(std::ceil(extent.height))};
  POINTL origin{top_left.x, top_left.y + static_cast<LONG>(std::lround(extent.ascent))};
  text_.Select(font);
  const SIZEL size = PageSize();
  CLIPOBJ clip{0, {0, 0, size.cx, size.cy}, DC_TRIVIAL, 0, 0, 0};
  BRUSHOBJ fore{PackRgb(options.color), nullptr, 0};
  BRUSHOBJ back{PackRgb(options.background), nullptr, 0};
  RECTL opaque = options.opaque.value_or(RECTL{});
  RECTL* opaque_arg = options.opaque ? &opaque : nullptr;
  constexpr MIX kCopy = 0x0D0D;  // copy pen, foreground and background

  auto text_out = device_->driver().Get<PFN_DrvTextOut>(INDEX_DrvTextOut);
  if (text_out && (device_->hooks() & HOOK_TEXTOUT) &&
      text_out(device_->surface(), &str, text_.font_object(), &clip, nullptr, opaque_arg, &fore,
               &back, &origin, kCopy)) {
    return TRUE;
  }
  return EngTextOut(device_->surface(), &str, text_.font_object(), &clip, nullptr, opaque_arg,
                    &fore, &back, &origin, kCopy);
}

}  // namespace platform::gdi
