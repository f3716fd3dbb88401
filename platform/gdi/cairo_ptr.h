// Owning pointers for the cairo objects the engine creates.
#pragma once

#include <memory>

#include "platform/gdi/cairo_api.h"

namespace platform::gdi {

struct CairoSurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceFree>;
using CairoPtr = std::unique_ptr<cairo_t, CairoFree>;

}  // namespace platform::gdi
