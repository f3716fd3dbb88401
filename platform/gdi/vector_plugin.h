// Text (pango) and PDF pages (poppler) live in a plugin, libplatform_gdi_vector.so,
// loaded the first time a text or a PDF is drawn: together they pull in some
// fifty libraries that a program printing a PNG would otherwise load and
// relocate at every start.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "platform/gdi/cairo_api.h"
#include "platform/gdi/image_source.h"
#include "platform/gdi/text_layout.h"

namespace platform::gdi {

// Changes whenever the table below does; a plugin of another build is refused.
inline constexpr std::uint32_t kVectorPluginVersion = 1;

// What text_layout.h promises, done by the plugin.
struct TextFunctions {
  TextExtent (*measure)(const TextFont& font, std::string_view utf8);
  std::vector<WCHAR> (*shape_glyph_indices)(const TextFont& font, std::string_view utf8);
  void (*draw_characters)(cairo_t* cr, const TextFont& font, std::string_view utf8, double x,
                          double baseline);
  void (*draw_glyph_indices)(cairo_t* cr, const TextFont& font, std::span<const WCHAR> glyphs,
                             double x, double baseline);
};

struct VectorPlugin {
  std::uint32_t version;
  TextFunctions text;
  std::unique_ptr<ImageSource> (*open_pdf)(const std::string& path, int page, std::string* error);
};

// The plugin's table, loaded once from beside libplatform.so; null with the
// reason in *error when it cannot be loaded.
const VectorPlugin* LoadVectorPlugin(std::string* error = nullptr);

}  // namespace platform::gdi

// The plugin's one exported symbol.
extern "C" const platform::gdi::VectorPlugin* OrvaneGdiVectorPlugin();
