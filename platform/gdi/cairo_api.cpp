// Loads cairo and takes the address of every function the engine uses.
#define ORVANE_CAIRO_API_LOADER
#include "platform/gdi/cairo_api.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace platform::gdi {
namespace {

[[noreturn]] void Missing(const char* what) {
  std::fprintf(stderr, "cairo cannot be loaded: %s\n", what);
  std::abort();
}

CairoApi Load() {
  // Kept for the life of the process, as a linked library would be.
  void* library = ::dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!library) Missing(::dlerror());
  CairoApi api{};
#define ORVANE_CAIRO_RESOLVE(name)                                          \
  api.name = reinterpret_cast<decltype(api.name)>(::dlsym(library, #name)); \
  if (!api.name) Missing(#name);
  ORVANE_CAIRO_FUNCTIONS(ORVANE_CAIRO_RESOLVE)
#undef ORVANE_CAIRO_RESOLVE
  return api;
}

}  // namespace

const CairoApi& Cairo() {
  static const CairoApi api = Load();
  return api;
}

}  // namespace platform::gdi
