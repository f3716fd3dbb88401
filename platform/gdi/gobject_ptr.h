// Owning pointers for the GLib and pango objects of the vector plugin.
#pragma once

#include <glib-object.h>
#include <pango/pango.h>

#include <memory>

namespace platform::gdi {

struct GObjectFree {
  void operator()(void* object) const { g_object_unref(object); }
};
struct FontDescriptionFree {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct GlyphStringFree {
  void operator()(PangoGlyphString* g) const { pango_glyph_string_free(g); }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectFree>;
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;
using GlyphStringPtr = std::unique_ptr<PangoGlyphString, GlyphStringFree>;

}  // namespace platform::gdi
