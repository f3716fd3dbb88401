// PDF pages through poppler, the vector plugin's half for PDF files: a page
// is rendered as vectors at the size it is drawn.
#include "platform/gdi/pdf_page.h"

#include <poppler.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/gdi/cairo_ptr.h"
#include "platform/gdi/ddi.h"
#include "platform/gdi/gobject_ptr.h"
#include "platform/gdi/surface_canvas.h"

namespace platform::gdi::poppler_pdf {
namespace {

class PdfPage final : public ImageSource {
 public:
  PdfPage(GObjectPtr<PopplerDocument> doc, GObjectPtr<PopplerPage> page)
      : doc_(std::move(doc)), page_(std::move(page)) {
    poppler_page_get_size(page_.get(), &width_, &height_);
  }
  double width() const override { return width_; }
  double height() const override { return height_; }
  // On white, in cairo's own pixel order.
  Picture Render(int w, int h) const override {
    Picture out(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    CairoPtr cr(cairo_create(out.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_scale(cr.get(), w / width_, h / height_);
    poppler_page_render_for_printing(page_.get(), cr.get());
    return out;
  }

  // Straight onto the engine surface, clipped to the rectangle: the same
  // pixels as painting Render's picture there, without a page-sized copy.
  bool DrawOn(const SURFOBJ& s, const RECTL& r, std::string* error) const override {
    const RECTL box{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0),
                    std::min<LONG>(r.right, s.sizlBitmap.cx),
                    std::min<LONG>(r.bottom, s.sizlBitmap.cy)};
    {
      SurfaceCanvas canvas(s);
      if (!canvas.ok()) {
        *error = "not a 32-bit surface";
        return false;
      }
      if (box.right <= box.left || box.bottom <= box.top) return true;
      cairo_t* cr = canvas.cr();
      cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
      cairo_clip(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      cairo_translate(cr, r.left, r.top);
      cairo_scale(cr, (r.right - r.left) / width_, (r.bottom - r.top) / height_);
      poppler_page_render_for_printing(page_.get(), cr);
    }
    // cairo's pixel order to the engine's, in the rectangle only; its lowest
    // line in memory is the bottom one on a bottom-up surface.
    const LONG line = s.lDelta < 0 ? box.bottom - 1 : box.top;
    auto* first = static_cast<unsigned char*>(s.pvScan0) + std::ptrdiff_t{line} * s.lDelta +
                  std::ptrdiff_t{box.left} * 4;
    CairoSurfacePtr region(cairo_image_surface_create_for_data(
        first, CAIRO_FORMAT_RGB24, box.right - box.left, box.bottom - box.top,
        static_cast<int>(std::labs(static_cast<long>(s.lDelta)))));
    SwapRedBlue(region.get());
    return true;
  }

 private:
  GObjectPtr<PopplerDocument> doc_;
  GObjectPtr<PopplerPage> page_;
  double width_ = 0, height_ = 0;
};

}  // namespace

std::unique_ptr<ImageSource> Open(const std::string& path, int page, std::string* error) {
  GError* gerror = nullptr;
  // A file URI names an absolute path; a relative one is taken from the
  // working directory, as every other file a program is given.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  gchar* uri = g_filename_to_uri(ec ? path.c_str() : absolute.c_str(), nullptr, &gerror);
  GObjectPtr<PopplerDocument> doc(uri ? poppler_document_new_from_file(uri, nullptr, &gerror)
                                      : nullptr);
  g_free(uri);
  if (!doc) {
    *error = path + ": " + (gerror ? gerror->message : "not a readable PDF");
    if (gerror) g_error_free(gerror);
    return nullptr;
  }
  const int pages = poppler_document_get_n_pages(doc.get());
  if (page < 0 || page >= pages) {
    *error = path + ": has no page " + std::to_string(page + 1) + " (it has " +
             std::to_string(pages) + ")";
    return nullptr;
  }
  GObjectPtr<PopplerPage> p(poppler_document_get_page(doc.get(), page));
  if (!p) {
    *error = path + ": cannot read page " + std::to_string(page + 1);
    return nullptr;
  }
  return std::make_unique<PdfPage>(std::move(doc), std::move(p));
}

}  // namespace platform::gdi::poppler_pdf
