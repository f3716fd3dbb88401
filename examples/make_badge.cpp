// Draws the example badge shipped with the package: a front with a
// photo-like portrait, a name and a barcode-like pattern, and a back with a
// signature area. Everything is drawn here from shapes and gradients, so the
// pictures are ours. Usage: make_badge FRONT.png BACK.png
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// A portrait CR-80 card's printable area at 300 dpi.
constexpr int kWidth = 634;
constexpr int kHeight = 1011;

// Lays the text out in a box of the given width from (x, y), with lines wrapped at that width and
// each aligned within it. It uses the current source colour, so callers set the colour first.
void Text(cairo_t* cr, const char* font, const char* text, double x, double y, double width,
          PangoAlignment align) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_from_string(font);
  pango_layout_set_font_description(layout, desc);
  // Pango widths are in Pango units, so a 634-pixel box becomes 634 * PANGO_SCALE = 649216.
  pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_alignment(layout, align);
  pango_layout_set_text(layout, text, -1);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(desc);
  g_object_unref(layout);
}

// Every shape is placed as a fraction of w and h, so the figure scales with the box it is given.
void Portrait(cairo_t* cr, double x, double y, double w, double h) {
  // Backdrop: a soft vertical gradient, like a studio wall.
  cairo_pattern_t* wall = cairo_pattern_create_linear(x, y, x, y + h);
  cairo_pattern_add_color_stop_rgb(wall, 0, 0.55, 0.58, 0.64);
  cairo_pattern_add_color_stop_rgb(wall, 1, 0.25, 0.27, 0.32);
  cairo_rectangle(cr, x, y, w, h);
  cairo_set_source(cr, wall);
  cairo_fill(cr);
  cairo_pattern_destroy(wall);

  // The clip keeps the shoulder ellipse, which reaches below the box, off the rest of the card.
  // The restore at the end removes the clip.
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  // Shoulders.
  cairo_pattern_t* coat =
      cairo_pattern_create_radial(x + w * 0.45, y + h * 0.8, 10, x + w * 0.5, y + h, w * 0.7);
  cairo_pattern_add_color_stop_rgb(coat, 0, 0.35, 0.38, 0.45);
  cairo_pattern_add_color_stop_rgb(coat, 1, 0.08, 0.09, 0.12);
  cairo_save(cr);
  // The unit arc is drawn under the scale so it becomes an ellipse. Restoring before the fill
  // keeps that shape but leaves the pattern unscaled. With h = 480, the half-ellipse centred at
  // 1.02h rises to 0.69h, about 331 pixels into the box.
  cairo_translate(cr, x + w / 2, y + h * 1.02);
  cairo_scale(cr, w * 0.55, h * 0.33);
  cairo_arc(cr, 0, 0, 1, M_PI, 2 * M_PI);
  cairo_restore(cr);
  cairo_set_source(cr, coat);
  cairo_fill(cr);
  cairo_pattern_destroy(coat);
  // Neck and head with light from the upper left.
  cairo_rectangle(cr, x + w * 0.43, y + h * 0.52, w * 0.14, h * 0.2);
  cairo_set_source_rgb(cr, 0.62, 0.5, 0.42);
  cairo_fill(cr);
  cairo_pattern_t* skin = cairo_pattern_create_radial(x + w * 0.42, y + h * 0.32, 5, x + w * 0.5,
                                                      y + h * 0.4, w * 0.32);
  cairo_pattern_add_color_stop_rgb(skin, 0, 0.98, 0.9, 0.82);
  cairo_pattern_add_color_stop_rgb(skin, 1, 0.7, 0.56, 0.48);
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h * 0.4);
  // For the front's 400 by 480 box, the head's radii are 80 and 96 pixels.
  cairo_scale(cr, w * 0.2, h * 0.2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_set_source(cr, skin);
  cairo_fill(cr);
  cairo_pattern_destroy(skin);
  // Hair.
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h * 0.33);
  cairo_scale(cr, w * 0.215, h * 0.15);
  // Only an arc from just past 180 to just before 360 degrees of a wider, flatter ellipse is
  // drawn, so the hair caps the top of the head.
  cairo_arc(cr, 0, 0, 1, M_PI * 1.02, M_PI * 1.98);
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 0.18, 0.12, 0.08);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A barcode-like pattern of bars whose widths follow a fixed sequence.
void Bars(cairo_t* cr, double x, double y, double w, double h) {
  // The seed is fixed, so the bars come out the same on every run.
  unsigned seed = 0x2F6Bu;
  double pos = x;
  bool dark = true;
  cairo_set_source_rgb(cr, 0, 0, 0);
  while (pos < x + w) {
    seed = seed * 1103515245u + 12345u;
    // Widths are 2, 4, 6 or 8 pixels, taken from the state's upper bits. Only the dark bars of the
    // alternating sequence go into the path, and one fill draws them all.
    double bar = 2 + ((seed >> 16) % 4) * 2;
    // A bar that would cross the right edge ends the pattern, so it can stop a few pixels short of
    // x + w.
    if (pos + bar > x + w) break;
    if (dark) cairo_rectangle(cr, pos, y, bar, h);
    pos += bar;
    dark = !dark;
  }
  cairo_fill(cr);
}

bool Front(const char* path) {
  // A new image surface starts cleared, which shows as black in RGB24, hence the white paint
  // first.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // Header band.
  cairo_rectangle(cr, 0, 0, kWidth, 120);
  cairo_set_source_rgb(cr, 0.1, 0.2, 0.4);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  Text(cr, "DejaVu Sans Bold 30px", "TALVIK LABS", 0, 38, kWidth, PANGO_ALIGN_CENTER);
  // (634 - 400) / 2 = 117 centres the portrait.
  Portrait(cr, 117, 160, 400, 480);
  cairo_set_source_rgb(cr, 0, 0, 0);
  Text(cr, "DejaVu Sans Bold 44px", "Alex Example", 0, 670, kWidth, PANGO_ALIGN_CENTER);
  Text(cr, "DejaVu Sans 30px", "Print Engineering", 0, 730, kWidth, PANGO_ALIGN_CENTER);
  Text(cr, "DejaVu Sans Mono 26px", "ID 0042-7781", 0, 780, kWidth, PANGO_ALIGN_CENTER);
  // (634 - 440) / 2 = 97 centres the bars.
  Bars(cr, 97, 850, 440, 110);
  cairo_destroy(cr);
  bool ok = cairo_surface_write_to_png(s, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

bool Back(const char* path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // A 50-pixel margin on each side leaves a 534-pixel box for the wrapped paragraph.
  Text(cr, "DejaVu Sans 24px",
       "This card remains the property of Talvik Labs. If found, please return it to any "
       "Talvik reception desk.",
       50, 300, kWidth - 100, PANGO_ALIGN_LEFT);
  // Signature area: a framed panel with a sample signature stroke.
  cairo_set_line_width(cr, 3);
  cairo_rectangle(cr, 50, 520, kWidth - 100, 160);
  cairo_stroke(cr);
  Text(cr, "DejaVu Sans 20px", "Signature", 60, 690, 300, PANGO_ALIGN_LEFT);
  cairo_set_line_width(cr, 4);
  // At t = 0 the curve starts at y = 620, so the stroke opens with a 20-pixel upward tick.
  cairo_move_to(cr, 90, 640);
  for (int i = 0; i <= 60; ++i) {
    double t = i / 60.0;
    // The 61 points run from x = 90 to 510, and the swing shrinks from 40 pixels at t = 0 to 16 at
    // t = 1.
    cairo_line_to(cr, 90 + t * 420, 620 - 40 * std::sin(t * 9) * (1 - t * 0.6));
  }
  cairo_stroke(cr);
  Text(cr, "DejaVu Sans Mono 22px", "Valid until 12/2029", 0, 900, kWidth, PANGO_ALIGN_CENTER);
  cairo_destroy(cr);
  bool ok = cairo_surface_write_to_png(s, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

}  // namespace

// Exits with 2 for wrong arguments and 1 when a picture cannot be written. Because of ||, the back
// is never drawn once the front fails.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_badge FRONT.png BACK.png\n");
    return 2;
  }
  if (!Front(argv[1]) || !Back(argv[2])) {
    std::fprintf(stderr, "make_badge: cannot write the pictures\n");
    return 1;
  }
  return 0;
}
