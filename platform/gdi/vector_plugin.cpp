#include "platform/gdi/vector_plugin.h"

#include <dlfcn.h>

#include <filesystem>

namespace platform::gdi {
namespace {

struct Loaded {
  const VectorPlugin* table = nullptr;
  std::string error;
};

// The plugin is installed beside this library, wherever that is.
std::string PluginPath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&PluginPath), &info) || !info.dli_fname) {
    return "libplatform_gdi_vector.so";
  }
  return (std::filesystem::path(info.dli_fname).parent_path() / "libplatform_gdi_vector.so")
      .string();
}

Loaded Load() {
  Loaded out;
  const std::string path = PluginPath();
  // Never closed: its fonts, caches and objects live as long as the process.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!module) {
    const char* why = dlerror();
    out.error = "text and PDF drawing are not available: " + std::string(why ? why : path);
    return out;
  }
  auto entry = reinterpret_cast<const VectorPlugin* (*)()>(dlsym(module, "OrvaneGdiVectorPlugin"));
  const VectorPlugin* table = entry ? entry() : nullptr;
  if (!table || table->version != kVectorPluginVersion) {
    out.error = "text and PDF drawing are not available: " + path + " is of another build";
    return out;
  }
  out.table = table;
  return out;
}

}  // namespace

const VectorPlugin* LoadVectorPlugin(std::string* error) {
  static const Loaded loaded = Load();
  if (!loaded.table && error) *error = loaded.error;
  return loaded.table;
}

// Text measuring and drawing for the rest of the engine; without the plugin
// nothing is measured or drawn (callers that can fail check first).
TextExtent MeasureText(const TextFont& font, std::string_view utf8) {
  const VectorPlugin* p = LoadVectorPlugin();
  return p ? p->text.measure(font, utf8) : TextExtent{};
}

std::vector<WCHAR> ShapeGlyphIndices(const TextFont& font, std::string_view utf8) {
  const VectorPlugin* p = LoadVectorPlugin();
  return p ? p->text.shape_glyph_indices(font, utf8) : std::vector<WCHAR>{};
}

void DrawCharacters(cairo_t* cr, const TextFont& font, std::string_view utf8, double x,
                    double baseline) {
  if (const VectorPlugin* p = LoadVectorPlugin())
    p->text.draw_characters(cr, font, utf8, x, baseline);
}

void DrawGlyphIndices(cairo_t* cr, const TextFont& font, std::span<const WCHAR> glyphs, double x,
                      double baseline) {
  if (const VectorPlugin* p = LoadVectorPlugin())
    p->text.draw_glyph_indices(cr, font, glyphs, x, baseline);
}

}  // namespace platform::gdi
