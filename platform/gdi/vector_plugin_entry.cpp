// The vector plugin's table: pango text and poppler PDF pages.
#include "platform/gdi/pango_text.h"
#include "platform/gdi/pdf_page.h"
#include "platform/gdi/vector_plugin.h"

namespace platform::gdi {
namespace {

const VectorPlugin kTable{kVectorPluginVersion, kPangoText, poppler_pdf::Open};

}  // namespace
}  // namespace platform::gdi

extern "C" __attribute__((visibility("default"))) const platform::gdi::VectorPlugin*
OrvaneGdiVectorPlugin() {
  return &platform::gdi::kTable;
}
