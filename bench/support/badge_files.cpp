/*
 * Supplies the benchmarks with file paths for three forms of the example badge. Each path is made
 * on its first call and kept in a function-local static, so later calls return the same string
 * without touching the disk again. The PDF and the small PNG are drawn from the built PNG with
 * cairo, into one temporary folder shared by both. At 300 pixels per inch and 72 points per inch,
 * a pixel is 0.24 points, so the PDF page is the picture's size in points and the same factor
 * makes the picture fill it.
 */
#include "bench/support/badge_files.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include "testing/temp_home.h"

namespace bench {
namespace {

// A folder that lasts as long as the program.
const std::string& Folder() {
  // Static so the folder is made once and outlives every call that writes into it.
  static testing_support::TempHome dir;
  static const std::string path = dir.path();
  return path;
}

}  // namespace

const std::string& BadgePng() {
  static const std::string path =
      std::string(ORVANE_BUILD) + "/share/orvane/examples/badge-front.png";
  return path;
}

const std::string& BadgePdf() {
  static const std::string path = [] {
    const std::string out = Folder() + "/badge-front.pdf";
    cairo_surface_t* png = cairo_image_surface_create_from_png(BadgePng().c_str());
    const double w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    // Example: a 1011 by 638 pixel PNG gives a page of 242.64 by 153.12 points.
    cairo_surface_t* pdf = cairo_pdf_surface_create(out.c_str(), w * 72 / 300, h * 72 / 300);
    cairo_t* cr = cairo_create(pdf);
    cairo_scale(cr, 72.0 / 300, 72.0 / 300);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Finishing writes the PDF out before the statuses are checked; an empty path is returned when
    // reading or writing failed.
    cairo_surface_finish(pdf);
    const bool written = cairo_surface_status(png) == CAIRO_STATUS_SUCCESS &&
                         cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    cairo_surface_destroy(png);
    return written ? out : std::string();
  }();
  return path;
}

const std::string& SmallBadgePng() {
  static const std::string path = [] {
    const std::string out = Folder() + "/badge-small.png";
    cairo_surface_t* png = cairo_image_surface_create_from_png(BadgePng().c_str());
    // Integer division truncates: a 1011 pixel width becomes 674.
    const int w = cairo_image_surface_get_width(png) * 2 / 3;
    const int h = cairo_image_surface_get_height(png) * 2 / 3;
    cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(small);
    cairo_scale(cr, 2.0 / 3, 2.0 / 3);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(small, out.c_str());
    cairo_surface_destroy(small);
    cairo_surface_destroy(png);
    return out;
  }();
  return path;
}

}  // namespace bench
