// Text through pango and FreeType: measuring, shaping into glyph indices and
// drawing characters or glyph indices at a baseline.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "platform/gdi/cairo_api.h"
#include "platform/gdi/text_objects.h"

namespace platform::gdi {

struct TextExtent {
  double width = 0;
  double ascent = 0;  // baseline below the line's top
  double height = 0;  // the line's height, the same for every text of a font
};

TextExtent MeasureText(const TextFont& font, std::string_view utf8);

// The font's glyph indices for the text, in drawing order.
std::vector<WCHAR> ShapeGlyphIndices(const TextFont& font, std::string_view utf8);

void DrawCharacters(cairo_t* cr, const TextFont& font, std::string_view utf8, double x,
                    double baseline);
void DrawGlyphIndices(cairo_t* cr, const TextFont& font, std::span<const WCHAR> glyphs, double x,
                      double baseline);

}  // namespace platform::gdi
