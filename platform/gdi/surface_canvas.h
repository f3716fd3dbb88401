// cairo drawing straight into a driver's 32-bit surface memory.
//
// Engine surfaces keep red in the lowest byte of a pixel; cairo's RGB24 keeps
// blue there. Rather than convert whole pages, every source painted here has
// its red and blue swapped, so the bytes in the surface come out in the
// surface's own order. Bottom-up surfaces get a flipped transform, so callers
// always draw with y growing downwards from the top line.
#pragma once

#include "platform/gdi/cairo_ptr.h"
#include "platform/gdi/color.h"
#include "platform/gdi/ddi.h"

namespace platform::gdi {

class SurfaceCanvas {
 public:
  // Fails (ok() false) for anything but a sane 32-bit surface.
  explicit SurfaceCanvas(const SURFOBJ& surface);
  ~SurfaceCanvas();
  SurfaceCanvas(const SurfaceCanvas&) = delete;
  SurfaceCanvas& operator=(const SurfaceCanvas&) = delete;

  bool ok() const { return cr_ != nullptr; }
  cairo_t* cr() const { return cr_.get(); }
  void SetColor(Rgb c) const;
  void FillRect(const RECTL& r, Rgb c) const;
  // Paints a picture in cairo's own pixel order (it is swapped in place) with
  // its top-left corner at the rectangle's, clipped to the rectangle.
  void PaintPicture(cairo_surface_t* picture, const RECTL& r) const;
  // The same for a picture already in the surface's order.
  void PaintOrderedPicture(cairo_surface_t* picture, const RECTL& r) const;

 private:
  CairoSurfacePtr surface_;
  CairoPtr cr_;
};

// Swaps red and blue in every pixel of an image surface, so it can be
// painted onto an engine surface.
void SwapRedBlue(cairo_surface_t* image);

}  // namespace platform::gdi
