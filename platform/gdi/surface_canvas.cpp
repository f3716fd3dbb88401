/*
 * Wraps a driver's 32-bit surface memory in a cairo context and paints colours and pictures into
 * it with red in the lowest byte. The constructor checks the surface, points cairo at the lowest
 * line in memory and flips the transform for bottom-up layouts. The surface and context are stored
 * only when every step succeeds, so ok() reports any failure. Pictures pass through SwapRedBlue,
 * which swaps each line four pixels at a time and finishes the remainder one pixel at a time.
 */
#include "platform/gdi/surface_canvas.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform::gdi {

SurfaceCanvas::SurfaceCanvas(const SURFOBJ& s) {
  const LONG w = s.sizlBitmap.cx, h = s.sizlBitmap.cy;
  // The stride must hold every 4-byte pixel of a line and be a multiple of four.
  const long stride = std::labs(static_cast<long>(s.lDelta));
  if (s.iBitmapFormat != BMF_32BPP || !s.pvScan0 || w <= 0 || h <= 0 || stride < 4L * w ||
      stride % 4 != 0) {
    return;
  }
  auto* scan0 = static_cast<unsigned char*>(s.pvScan0);
  // cairo wants the lowest line first in memory.
  unsigned char* base = s.lDelta < 0 ? scan0 - (h - 1) * stride : scan0;
  CairoSurfacePtr surface(cairo_image_surface_create_for_data(base, CAIRO_FORMAT_RGB24, w, h,
                                                              static_cast<int>(stride)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return;
  CairoPtr cr(cairo_create(surface.get()));
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return;
  if (s.lDelta < 0) {
    // Maps user y to h − y, so the top line drawn lands on pvScan0, which is the last line in
    // memory.
    cairo_translate(cr.get(), 0, h);
    cairo_scale(cr.get(), 1, -1);
  }
  surface_ = std::move(surface);
  cr_ = std::move(cr);
}

SurfaceCanvas::~SurfaceCanvas() {
  // Writes cairo's pending drawing into the memory before the caller reads it.
  if (surface_) cairo_surface_flush(surface_.get());
}

void SurfaceCanvas::SetColor(Rgb c) const {
  // Handing blue to cairo as red puts it in the third byte and red in the lowest, which is the
  // surface's order.
  cairo_set_source_rgb(cr_.get(), c.b / 255.0, c.g / 255.0, c.r / 255.0);
}

void SurfaceCanvas::FillRect(const RECTL& r, Rgb c) const {
  if (r.right <= r.left || r.bottom <= r.top) return;
  SetColor(c);
  cairo_rectangle(cr_.get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_fill(cr_.get());
}

void SurfaceCanvas::PaintPicture(cairo_surface_t* picture, const RECTL& r) const {
  // The picture is changed in place, so painting it twice swaps the channels back.
  SwapRedBlue(picture);
  PaintOrderedPicture(picture, r);
}

void SurfaceCanvas::PaintOrderedPicture(cairo_surface_t* picture, const RECTL& r) const {
  cairo_set_source_surface(cr_.get(), picture, r.left, r.top);
  cairo_rectangle(cr_.get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_fill(cr_.get());
}

namespace {

// One pixel's word, or a vector of them.
template <class Words>
Words Swapped(Words v) {
  // Bytes 1 and 3 stay and bytes 0 and 2 trade, so 0x11223344 becomes 0x11443322.
  return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
}

// Red and blue of one line's pixels trade places. Four pixels a step in a
// plain vector type: the compiler keeps a scalar loop of unknown length
// scalar at this optimisation level, and a page is 640 000 pixels.
template <class Words>
int SwapEach(std::uint8_t* line, int from, int width) {
  constexpr int kStep = sizeof(Words) / 4;
  for (; from + kStep <= width; from += kStep) {
    Words v;
    std::memcpy(&v, line + 4 * from, sizeof v);
    v = Swapped(v);
    std::memcpy(line + 4 * from, &v, sizeof v);
  }
  // The first pixel left unswapped, which the scalar pass takes up.
  return from;
}

void SwapLine(std::uint8_t* line, int width) {
  using Four = std::uint32_t __attribute__((vector_size(16)));
  // For width 11, the vector pass swaps pixels 0 to 7 and returns 8, and the word pass swaps
  // pixels 8 to 10.
  SwapEach<std::uint32_t>(line, SwapEach<Four>(line, 0, width), width);
}

}  // namespace

void SwapRedBlue(cairo_surface_t* image) {
  // Flushing before the direct writes and marking dirty after them keeps cairo's view of the
  // pixels in step.
  cairo_surface_flush(image);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int w = cairo_image_surface_get_width(image);
  const int h = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  // A surface with no pixel data is left untouched.
  if (!data) return;
  for (int y = 0; y < h; ++y) SwapLine(data + static_cast<long>(y) * stride, w);
  cairo_surface_mark_dirty(image);
}

}  // namespace platform::gdi
