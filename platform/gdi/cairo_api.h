// cairo for the engine, loaded the first time it draws with it: a card
// whose picture goes into the surface as it is (a PNG or JPEG at its own
// size) never needs it, and cairo with its fonts, X and image libraries is
// most of what a program would otherwise load and relocate at every start.
//
// Include this instead of <cairo.h>: the calls below keep their names and
// go through the table of the library loaded on first use. A cairo function
// that is not in the list fails to link libplatform.so; add it here.
#pragma once

#include <cairo.h>

#define ORVANE_CAIRO_FUNCTIONS(X)        \
  X(cairo_clip)                          \
  X(cairo_create)                        \
  X(cairo_destroy)                       \
  X(cairo_fill)                          \
  X(cairo_get_source)                    \
  X(cairo_image_surface_create)          \
  X(cairo_image_surface_create_for_data) \
  X(cairo_image_surface_create_from_png) \
  X(cairo_image_surface_get_data)        \
  X(cairo_image_surface_get_height)      \
  X(cairo_image_surface_get_stride)      \
  X(cairo_image_surface_get_width)       \
  X(cairo_line_to)                       \
  X(cairo_move_to)                       \
  X(cairo_paint)                         \
  X(cairo_pattern_set_extend)            \
  X(cairo_pattern_set_filter)            \
  X(cairo_rectangle)                     \
  X(cairo_restore)                       \
  X(cairo_save)                          \
  X(cairo_scale)                         \
  X(cairo_set_line_width)                \
  X(cairo_set_source_rgb)                \
  X(cairo_set_source_surface)            \
  X(cairo_status)                        \
  X(cairo_status_to_string)              \
  X(cairo_stroke)                        \
  X(cairo_surface_destroy)               \
  X(cairo_surface_flush)                 \
  X(cairo_surface_mark_dirty)            \
  X(cairo_surface_status)                \
  X(cairo_translate)

namespace platform::gdi {

struct CairoApi {
#define ORVANE_CAIRO_POINTER(name) decltype(&::name) name;
  ORVANE_CAIRO_FUNCTIONS(ORVANE_CAIRO_POINTER)
#undef ORVANE_CAIRO_POINTER
};

// The table, loaded once; a system without cairo ends the program with a
// message the first time anything is drawn.
const CairoApi& Cairo();

}  // namespace platform::gdi

// cairo_api.cpp takes the functions' own addresses.
#ifndef ORVANE_CAIRO_API_LOADER
#define cairo_clip(...) ::platform::gdi::Cairo().cairo_clip(__VA_ARGS__)
#define cairo_create(...) ::platform::gdi::Cairo().cairo_create(__VA_ARGS__)
#define cairo_destroy(...) ::platform::gdi::Cairo().cairo_destroy(__VA_ARGS__)
#define cairo_fill(...) ::platform::gdi::Cairo().cairo_fill(__VA_ARGS__)
#define cairo_get_source(...) ::platform::gdi::Cairo().cairo_get_source(__VA_ARGS__)
#define cairo_image_surface_create(...) \
  ::platform::gdi::Cairo().cairo_image_surface_create(__VA_ARGS__)
#define cairo_image_surface_create_for_data(...) \
  ::platform::gdi::Cairo().cairo_image_surface_create_for_data(__VA_ARGS__)
#define cairo_image_surface_create_from_png(...) \
  ::platform::gdi::Cairo().cairo_image_surface_create_from_png(__VA_ARGS__)
#define cairo_image_surface_get_data(...) \
  ::platform::gdi::Cairo().cairo_image_surface_get_data(__VA_ARGS__)
#define cairo_image_surface_get_height(...) \
  ::platform::gdi::Cairo().cairo_image_surface_get_height(__VA_ARGS__)
#define cairo_image_surface_get_stride(...) \
  ::platform::gdi::Cairo().cairo_image_surface_get_stride(__VA_ARGS__)
#define cairo_image_surface_get_width(...) \
  ::platform::gdi::Cairo().cairo_image_surface_get_width(__VA_ARGS__)
#define cairo_line_to(...) ::platform::gdi::Cairo().cairo_line_to(__VA_ARGS__)
#define cairo_move_to(...) ::platform::gdi::Cairo().cairo_move_to(__VA_ARGS__)
#define cairo_paint(...) ::platform::gdi::Cairo().cairo_paint(__VA_ARGS__)
#define cairo_pattern_set_extend(...) ::platform::gdi::Cairo().cairo_pattern_set_extend(__VA_ARGS__)
#define cairo_pattern_set_filter(...) ::platform::gdi::Cairo().cairo_pattern_set_filter(__VA_ARGS__)
#define cairo_rectangle(...) ::platform::gdi::Cairo().cairo_rectangle(__VA_ARGS__)
#define cairo_restore(...) ::platform::gdi::Cairo().cairo_restore(__VA_ARGS__)
#define cairo_save(...) ::platform::gdi::Cairo().cairo_save(__VA_ARGS__)
#define cairo_scale(...) ::platform::gdi::Cairo().cairo_scale(__VA_ARGS__)
#define cairo_set_line_width(...) ::platform::gdi::Cairo().cairo_set_line_width(__VA_ARGS__)
#define cairo_set_source_rgb(...) ::platform::gdi::Cairo().cairo_set_source_rgb(__VA_ARGS__)
#define cairo_set_source_surface(...) ::platform::gdi::Cairo().cairo_set_source_surface(__VA_ARGS__)
#define cairo_status(...) ::platform::gdi::Cairo().cairo_status(__VA_ARGS__)
#define cairo_status_to_string(...) ::platform::gdi::Cairo().cairo_status_to_string(__VA_ARGS__)
#define cairo_stroke(...) ::platform::gdi::Cairo().cairo_stroke(__VA_ARGS__)
#define cairo_surface_destroy(...) ::platform::gdi::Cairo().cairo_surface_destroy(__VA_ARGS__)
#define cairo_surface_flush(...) ::platform::gdi::Cairo().cairo_surface_flush(__VA_ARGS__)
#define cairo_surface_mark_dirty(...) ::platform::gdi::Cairo().cairo_surface_mark_dirty(__VA_ARGS__)
#define cairo_surface_status(...) ::platform::gdi::Cairo().cairo_surface_status(__VA_ARGS__)
#define cairo_translate(...) ::platform::gdi::Cairo().cairo_translate(__VA_ARGS__)
#endif
