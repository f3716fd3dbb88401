// Text through pango and FreeType, the vector plugin's half for text.
#include "platform/gdi/pango_text.h"

#include <pango/pangocairo.h>

#include <string>

#include "platform/gdi/gobject_ptr.h"

namespace platform::gdi {
namespace {

// Sizes are absolute pixels in pango units, so 12 pixels becomes 12 * PANGO_SCALE; the weight is
// passed through as a pango weight number.
FontDescriptionPtr Describe(const TextFont& font) {
  FontDescriptionPtr desc(pango_font_description_new());
  pango_font_description_set_family(desc.get(), font.family.c_str());
  pango_font_description_set_weight(desc.get(), static_cast<PangoWeight>(font.weight));
  pango_font_description_set_absolute_size(desc.get(), font.pixel_size * PANGO_SCALE);
  return desc;
}

// Grey antialiasing only: sub-pixel rendering would colour the edges
// differently once red and blue are swapped.
void UseGreyAntialias(PangoContext* context) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  // Metrics hinting is off, so advances are not rounded to whole pixels.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
}

// Uses a context on the default font map, not tied to any drawing target, with the same font
// options as drawing, so measured widths match drawn ones.
GObjectPtr<PangoLayout> MeasuringLayout(const TextFont& font, std::string_view utf8) {
  GObjectPtr<PangoContext> context(
      pango_font_map_create_context(pango_cairo_font_map_get_default()));
  UseGreyAntialias(context.get());
  GObjectPtr<PangoLayout> layout(pango_layout_new(context.get()));
  pango_layout_set_font_description(layout.get(), Describe(font).get());
  pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
  return layout;
}

// Logical extents come in pango units and are divided by PANGO_SCALE, so a width of 10240 units is
// 10 pixels. Ascent is the baseline's distance below the layout's top.
TextExtent Measure(const TextFont& font, std::string_view utf8) {
  auto layout = MeasuringLayout(font, utf8);
  PangoRectangle logical{};
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  TextExtent e;
  e.width = static_cast<double>(logical.width) / PANGO_SCALE;
  e.ascent = static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
  e.height = static_cast<double>(logical.height) / PANGO_SCALE;
  return e;
}

// Only the first layout line is read, so text after a line break adds no glyphs. Each glyph id
// keeps its low 16 bits to fit a WCHAR.
std::vector<WCHAR> Shape(const TextFont& font, std::string_view utf8) {
  auto layout = MeasuringLayout(font, utf8);
  std::vector<WCHAR> glyphs;
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), 0);
  // A layout with no line yields an empty list.
  for (GSList* run = line ? line->runs : nullptr; run; run = run->next) {
    auto* item = static_cast<PangoGlyphItem*>(run->data);
    for (int i = 0; i < item->glyphs->num_glyphs; ++i) {
      glyphs.push_back(static_cast<WCHAR>(item->glyphs->glyphs[i].glyph & 0xFFFF));
    }
  }
  return glyphs;
}

void DrawChars(cairo_t* cr, const TextFont& font, std::string_view utf8, double x,
               double baseline) {
  GObjectPtr<PangoLayout> layout(pango_cairo_create_layout(cr));
  UseGreyAntialias(pango_layout_get_context(layout.get()));
  // The layout is told its context changed so it takes up the new font options.
  pango_layout_context_changed(layout.get());
  pango_layout_set_font_description(layout.get(), Describe(font).get());
  pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
  const double ascent = static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
  // Pango draws a layout from its top-left, so the start is raised by the ascent to put the
  // baseline at baseline.
  cairo_move_to(cr, x, baseline - ascent);
  pango_cairo_show_layout(cr, layout.get());
}

// Builds a glyph string from raw glyph ids, each one its own cluster with no offsets, advancing by
// the glyph's logical width. Nothing is drawn for an empty span or a font that fails to load.
void DrawGlyphs(cairo_t* cr, const TextFont& font, std::span<const WCHAR> glyphs, double x,
                double baseline) {
  if (glyphs.empty()) return;
  GObjectPtr<PangoContext> context(pango_cairo_create_context(cr));
  UseGreyAntialias(context.get());
  GObjectPtr<PangoFont> loaded(pango_font_map_load_font(pango_cairo_font_map_get_default(),
                                                        context.get(), Describe(font).get()));
  if (!loaded) return;
  GlyphStringPtr run(pango_glyph_string_new());
  pango_glyph_string_set_size(run.get(), static_cast<int>(glyphs.size()));
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    PangoGlyphInfo& info = run->glyphs[i];
    info.glyph = glyphs[i];
    PangoRectangle logical{};
    pango_font_get_glyph_extents(loaded.get(), info.glyph, nullptr, &logical);
    info.geometry.width = logical.width;
    info.geometry.x_offset = 0;
    info.geometry.y_offset = 0;
    info.attr.is_cluster_start = 1;
    run->log_clusters[i] = static_cast<int>(i);
  }
  // A glyph string is drawn from its baseline, unlike a layout.
  cairo_move_to(cr, x, baseline);
  pango_cairo_show_glyph_string(cr, loaded.get(), run.get());
}

}  // namespace

// Measure, Shape, DrawChars and DrawGlyphs, in the order TextFunctions takes them.
const TextFunctions kPangoText{Measure, Shape, DrawChars, DrawGlyphs};

}  // namespace platform::gdi
