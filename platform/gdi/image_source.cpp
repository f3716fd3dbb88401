#include "platform/gdi/image_source.h"

#include <poppler.h>

#include <array>
#include <cstring>
#include <fstream>

#include "platform/gdi/cairo_ptr.h"

namespace platform::gdi {

void PictureFree::operator()(_cairo_surface* s) const { cairo_surface_destroy(s); }

namespace {

// A decoded picture, scaled with cairo's good filter when drawn.
class RasterImage final : public ImageSource {
 public:
  explicit RasterImage(Picture image) : image_(std::move(image)) {}
  double width() const override { return cairo_image_surface_get_width(image_.get()); }
  double height() const override { return cairo_image_surface_get_height(image_.get()); }
  Picture Render(int w, int h) const override {
    Picture out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    CairoPtr cr(cairo_create(out.get()));
    cairo_scale(cr.get(), w / width(), h / height());
    cairo_set_source_surface(cr.get(), image_.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr.get()), CAIRO_EXTEND_PAD);
    cairo_paint(cr.get());
    return out;
  }

 private:
  Picture image_;
};

// A PDF page, rendered as vectors at the drawn size on white.
class PdfPage final : public ImageSource {
 public:
  PdfPage(GObjectPtr<PopplerDocument> doc, GObjectPtr<PopplerPage> page)
      : doc_(std::move(doc)), page_(std::move(page)) {
    poppler_page_get_size(page_.get(), &width_, &height_);
  }
  double width() const override { return width_; }
  double height() const override { return height_; }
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

std::unique_ptr<ImageSource> OpenPng(const std::string& path, std::string* error) {
  Picture image(cairo_image_surface_create_from_png(path.c_str()));
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
    *error = path + ": " + cairo_status_to_string(cairo_surface_status(image.get()));
    return nullptr;
  }
  return std::make_unique<RasterImage>(std::move(image));
}

std::unique_ptr<ImageSource> OpenPdf(const std::string& path, int page, std::string* error) {
  GError* gerror = nullptr;
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &gerror);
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

}  // namespace

std::unique_ptr<ImageSource> ImageSource::Open(const std::string& path, int page,
                                               std::string* error) {
  std::array<char, 4> magic{};
  std::ifstream in(path, std::ios::binary);
  if (!in || !in.read(magic.data(), magic.size())) {
    *error = "cannot read " + path;
    return nullptr;
  }
  if (std::memcmp(magic.data(), "\x89PNG", 4) == 0) return OpenPng(path, error);
  if (std::memcmp(magic.data(), "%PDF", 4) == 0) return OpenPdf(path, page, error);
  if (std::memcmp(magic.data(), "\xFF\xD8\xFF", 3) == 0) {
    Picture image = DecodeJpeg(path, error);
    return image ? std::make_unique<RasterImage>(std::move(image)) : nullptr;
  }
  *error = path + ": not a PNG, JPEG or PDF file";
  return nullptr;
}

}  // namespace platform::gdi
