// The engine's default text drawing, used for text a driver does not take.
#include <atomic>
#include <string>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/gdi/engine_objects.h"
#include "platform/gdi/surface_canvas.h"
#include "platform/gdi/text_layout.h"
#include "platform/gdi/text_objects.h"
#include "platform/gdi/vector_plugin.h"

namespace platform::gdi {
namespace {

// Built on first use, so the table exists before any TextContext whatever the order of static
// initialisation.
HandleTable<FONTOBJ>& FontObjects() {
  static HandleTable<FONTOBJ> table;
  return table;
}

// Atomic, so contexts created on different threads still get distinct iUniq values, starting at 1.
std::atomic<ULONG> g_next_font{1};

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

}  // namespace

// The table owns the FONTOBJ; font_ is taken before the move and stays valid until the destructor
// removes it.
TextContext::TextContext() {
  auto fo = std::make_unique<FONTOBJ>();
  fo->iUniq = g_next_font++;
  font_ = fo.get();
  handle_ = FontObjects().Add(std::move(fo));
}

// After removal IsLiveFontObject no longer finds it, so EngTextOut refuses the pointer.
TextContext::~TextContext() { FontObjects().Remove(handle_); }

bool IsLiveFontObject(const FONTOBJ* font) {
  // Matches by address, searching the table.
  return font && FontObjects().FindIf([font](const FONTOBJ& f) { return &f == font; });
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" BOOL EngTextOut(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip,
                           RECTL* /*extra*/, RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back,
                           POINTL* origin, MIX /*mix*/) {
  if (!FindSurfaceObject(surface) || !IsLiveFontObject(font)) {
    return platform::Fail(ERROR_INVALID_HANDLE);
  }
  // A null string pointer is accepted only when there are no glyphs.
  if (!str || (str->cGlyphs > 0 && !str->pwszOrg)) return platform::Fail(ERROR_INVALID_PARAMETER);
  if (!LoadVectorPlugin()) return platform::Fail(ERROR_MOD_NOT_FOUND);
  SurfaceCanvas canvas(*surface);
  if (!canvas.ok()) return platform::Fail(ERROR_INVALID_PARAMETER);
  cairo_t* cr = canvas.cr();
  // Only a non-trivial clip narrows drawing, and then only to its bounds rectangle.
  if (clip && clip->iDComplexity != DC_TRIVIAL) {
    const RECTL& b = clip->rclBounds;
    cairo_rectangle(cr, b.left, b.top, b.right - b.left, b.bottom - b.top);
    cairo_clip(cr);
  }
  // Filled before the text so the text lands on top; white when there is no background brush.
  if (opaque) canvas.FillRect(*opaque, back ? UnpackRgb(back->iSolidColor) : kWhite);

  const TextFont& f = font->font;
  const std::span<const WCHAR> text(str->pwszOrg, str->cGlyphs);
  // Without an origin the text sits on its background rectangle.
  double x = str->rclBkGround.left;
  double baseline = str->rclBkGround.top + MeasureText(f, "X").ascent;
  if (origin) {
    x = origin->x;
    baseline = origin->y;
  }
  canvas.SetColor(fore ? UnpackRgb(fore->iSolidColor) : kBlack);
  // Glyph indices are drawn as they are; otherwise the wide text is converted to UTF-8 first.
  if (str->flAccel & SO_GLYPHINDEX_TEXTOUT) {
    DrawGlyphIndices(cr, f, text, x, baseline);
  } else {
    const std::string utf8 = platform::ToUtf8(platform::WStringView(text.data(), text.size()));
    DrawCharacters(cr, f, utf8, x, baseline);
  }
  return TRUE;
}
