// PDF pages through poppler, the vector plugin's half for PDF files: a page
// is rendered as vectors at the size it is drawn.
#include "platform/gdi/pdf_page.h"

#include <poppler.h>

#include <filesystem>

#include "platform/gdi/cairo_ptr.h"
#include "platform/gdi/gobject_ptr.h"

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
