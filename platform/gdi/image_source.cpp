#include "platform/gdi/image_source.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/base/beside_thread.h"
#include "platform/gdi/cairo_ptr.h"
#include "platform/gdi/raster_decode.h"
#include "platform/gdi/surface_canvas.h"
#include "platform/gdi/vector_plugin.h"

namespace platform::gdi {

void PictureFree::operator()(_cairo_surface* s) const { cairo_surface_destroy(s); }

bool ImageSource::DrawOn(const SURFOBJ& surface, const RECTL& rect, std::string* error) const {
  Picture picture = Render(rect.right - rect.left, rect.bottom - rect.top);
  if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) {
    *error = cairo_status_to_string(cairo_surface_status(picture.get()));
    return false;
  }
  SurfaceCanvas canvas(surface);
  if (!canvas.ok()) {
    *error = "not a 32-bit surface";
    return false;
  }
  canvas.PaintPicture(picture.get(), rect);
  return true;
}

namespace {

// An image that failed to decode: Render's way of saying so.
Picture ErrorImage() { return Picture(cairo_image_surface_create(CAIRO_FORMAT_RGB24, -1, -1)); }

// Scales source (in either pixel order) to fill w × h of cr's target with
// cairo's good filter, the edges padded.
void PaintScaled(cairo_t* cr, cairo_surface_t* source, double x, double y, int w, int h) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, static_cast<double>(w) / cairo_image_surface_get_width(source),
              static_cast<double>(h) / cairo_image_surface_get_height(source));
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint(cr);
  cairo_restore(cr);
}

// An opaque PNG or JPEG. Decoding starts on a thread of its own as the file
// is opened, into packed R, G, B rows, while the caller sets up its printer
// and page; drawing it at its own size then widens the rows into the
// surface, and drawing it at another size has cairo scale the widened
// picture. A picture too large to hold twice is decoded when drawn instead,
// straight into the surface when it fits.
class RasterFile final : public ImageSource {
 public:
  using Decoder = bool (*)(const std::string&, const RasterInfo&, RowTarget, std::string*);
  RasterFile(std::string path, RasterInfo info, Decoder decode)
      : path_(std::move(path)), info_(info), decode_(decode) {
    if (std::int64_t{info_.width} * info_.height > kMaxAheadPixels) return;
    ahead_ = std::make_unique<Ahead>();
    // Every byte is decoded into, so none is cleared first.
    ahead_->pixels = std::make_unique_for_overwrite<std::uint8_t[]>(
        static_cast<std::size_t>(PackedRowBytes()) * info_.height);
    ahead_->thread = std::make_unique<BesideThread>([this] { DecodeAhead(); });
  }
  double width() const override { return info_.width; }
  double height() const override { return info_.height; }

  // Scaling treats the channels alike, so scaling the rows in the surface's
  // order and swapping after gives cairo's order exactly.
  Picture Render(int w, int h) const override {
    std::string error;
    Picture decoded = Decoded(&error);
    if (!decoded) return ErrorImage();
    Picture out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    {
      CairoPtr cr(cairo_create(out.get()));
      PaintScaled(cr.get(), decoded.get(), 0, 0, w, h);
    }
    SwapRedBlue(out.get());
    return out;
  }

  bool DrawOn(const SURFOBJ& s, const RECTL& r, std::string* error) const override {
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    if (w == info_.width && h == info_.height && s.iBitmapFormat == BMF_32BPP && s.pvScan0 &&
        r.left >= 0 && r.top >= 0 && r.right <= s.sizlBitmap.cx && r.bottom <= s.sizlBitmap.cy) {
      // The surface's top line y is at scan0 + y * lDelta, whichever way up.
      auto* first = static_cast<unsigned char*>(s.pvScan0) + std::ptrdiff_t{r.top} * s.lDelta +
                    std::ptrdiff_t{r.left} * 4;
      return CopyOrDecode({first, s.lDelta}, error);
    }
    Picture decoded = Decoded(error);
    if (!decoded) return false;
    SurfaceCanvas canvas(s);
    if (!canvas.ok()) {
      *error = "not a 32-bit surface";
      return false;
    }
    PaintScaled(canvas.cr(), decoded.get(), r.left, r.top, w, h);
    return true;
  }

 private:
  static constexpr std::int64_t kMaxAheadPixels = 4 << 20;  // 12 MB of rows

  // The picture decoded ahead; read once the thread is joined.
  struct Ahead {
    std::unique_ptr<std::uint8_t[]> pixels;  // packed R, G, B rows, top line first
    bool decoded = false;
    std::string error;                     // why decoding failed
    std::unique_ptr<BesideThread> thread;  // last: it goes first, waiting for the work
  };

  std::ptrdiff_t PackedRowBytes() const { return std::ptrdiff_t{info_.width} * 3; }

  void DecodeAhead() const {
    ahead_->decoded =
        decode_(path_, info_, {ahead_->pixels.get(), PackedRowBytes(), 3}, &ahead_->error);
    if (!ahead_->decoded && ahead_->error.empty()) ahead_->error = path_ + ": cannot be decoded";
  }

  // Every row of the picture into target. A picture decoded ahead that
  // failed leaves target as it was.
  bool CopyOrDecode(RowTarget target, std::string* error) const {
    if (!ahead_) return decode_(path_, info_, target, error);
    ahead_->thread->Join();
    if (!ahead_->decoded) {
      *error = ahead_->error;
      return false;
    }
    for (int y = 0; y < info_.height; ++y) {
      WidenRow(ahead_->pixels.get() + y * PackedRowBytes(), target.first + y * target.stride,
               info_.width);
    }
    return true;
  }

  // The picture at its own size in the surface's order. Null with *error.
  Picture Decoded(std::string* error) const {
    Picture image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, info_.width, info_.height));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
      *error = path_ + ": image too large";
      return nullptr;
    }
    cairo_surface_flush(image.get());
    if (!CopyOrDecode({cairo_image_surface_get_data(image.get()),
                       cairo_image_surface_get_stride(image.get())},
                      error)) {
      return nullptr;
    }
    cairo_surface_mark_dirty(image.get());
    return image;
  }

  std::string path_;
  RasterInfo info_;
  Decoder decode_;
  // Last, so that the thread starts once the members it reads are set, and
  // the object waits for it before they go.
  std::unique_ptr<Ahead> ahead_;
};

// A picture decoded whole: a PNG with transparency (decoded by cairo,
// premultiplied, and composited) or pixels handed over in memory. A PNG is
// decoded on a thread of its own from when it is opened, as an opaque one
// is. The picture is kept in whichever order it was last used in, and
// swapped when the other is asked for: a card draws it once, onto the
// surface.
class DecodedImage final : public ImageSource {
 public:
  explicit DecodedImage(Picture image)
      : width_(cairo_image_surface_get_width(image.get())),
        height_(cairo_image_surface_get_height(image.get())),
        image_(std::move(image)) {}
  DecodedImage(std::string path, RasterInfo info)
      : path_(std::move(path)),
        width_(info.width),
        height_(info.height),
        ahead_(std::make_unique<BesideThread>(
            [this] { image_.reset(cairo_image_surface_create_from_png(path_.c_str())); })) {}
  double width() const override { return width_; }
  double height() const override { return height_; }

  Picture Render(int w, int h) const override {
    std::string error;
    cairo_surface_t* image = InOrder(false, &error);
    return image ? Scaled(image, w, h) : ErrorImage();
  }

  // The bytes of painting Render's picture, without swapping it: at its own
  // size the picture is composited straight from where it is; at another
  // it is scaled first on its own, as cairo rounds the scaled picture
  // before compositing it.
  bool DrawOn(const SURFOBJ& s, const RECTL& r, std::string* error) const override {
    cairo_surface_t* image = InOrder(true, error);
    if (!image) return false;
    SurfaceCanvas canvas(s);
    if (!canvas.ok()) {
      *error = "not a 32-bit surface";
      return false;
    }
    const int w = r.right - r.left, h = r.bottom - r.top;
    Picture scaled = w == width_ && h == height_ ? nullptr : Scaled(image, w, h);
    canvas.PaintOrderedPicture(scaled ? scaled.get() : image, r);
    return true;
  }

 private:
  // Scaling treats the channels alike, so it keeps either order.
  static Picture Scaled(cairo_surface_t* image, int w, int h) {
    Picture out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    CairoPtr cr(cairo_create(out.get()));
    PaintScaled(cr.get(), image, 0, 0, w, h);
    return out;
  }

  // The picture in the order asked for; null with *error when the file
  // could not be decoded.
  cairo_surface_t* InOrder(bool surface_order, std::string* error) const {
    if (ahead_) ahead_->Join();
    if (const cairo_status_t status = cairo_surface_status(image_.get());
        status != CAIRO_STATUS_SUCCESS) {
      *error = path_ + ": " + cairo_status_to_string(status);
      return nullptr;
    }
    if (swapped_ != surface_order) {
      SwapRedBlue(image_.get());
      swapped_ = surface_order;
    }
    return image_.get();
  }

  std::string path_;  // empty for pixels handed over
  int width_, height_;
  mutable Picture image_;         // set by the thread when it decodes; read once it is joined
  mutable bool swapped_ = false;  // red in the lowest byte, as engine surfaces have it
  // Last, so that the thread starts once the members it reads are set, and
  // the object waits for it before they go.
  std::unique_ptr<BesideThread> ahead_;
};

std::unique_ptr<ImageSource> OpenPng(const std::string& path, std::string* error) {
  RasterInfo info;
  if (!ReadPngInfo(path, &info, error)) return nullptr;
  if (info.opaque) return std::make_unique<RasterFile>(path, info, DecodePng);
  return std::make_unique<DecodedImage>(path, info);
}

std::unique_ptr<ImageSource> OpenJpeg(const std::string& path, std::string* error) {
  RasterInfo info;
  if (!ReadJpegInfo(path, &info, error)) return nullptr;
  return std::make_unique<RasterFile>(path, info, DecodeJpeg);
}

std::unique_ptr<ImageSource> OpenPdf(const std::string& path, int page, std::string* error) {
  const VectorPlugin* plugin = LoadVectorPlugin(error);
  return plugin ? plugin->open_pdf(path, page, error) : nullptr;
}

}  // namespace

ImageKind ImageFileKind(const std::string& path) {
  std::array<char, 4> magic{};
  std::ifstream in(path, std::ios::binary);
  if (!in || !in.read(magic.data(), magic.size())) return ImageKind::Unreadable;
  if (std::memcmp(magic.data(), "\x89PNG", 4) == 0) return ImageKind::Png;
  if (std::memcmp(magic.data(), "%PDF", 4) == 0) return ImageKind::Pdf;
  if (std::memcmp(magic.data(), "\xFF\xD8\xFF", 3) == 0) return ImageKind::Jpeg;
  return ImageKind::Unknown;
}

std::unique_ptr<ImageSource> ImageSource::Open(const std::string& path, int page,
                                               std::string* error) {
  switch (ImageFileKind(path)) {
    case ImageKind::Png: return OpenPng(path, error);
    case ImageKind::Pdf: return OpenPdf(path, page, error);
    case ImageKind::Jpeg: return OpenJpeg(path, error);
    case ImageKind::Unreadable: *error = "cannot read " + path; return nullptr;
    case ImageKind::Unknown: break;
  }
  *error = path + ": not a PNG, JPEG or PDF file";
  return nullptr;
}

std::unique_ptr<ImageSource> ImageSource::FromPixels(int width, int height, int channels,
                                                     std::span<const std::uint8_t> pixels,
                                                     std::string* error) {
  if (width <= 0 || height <= 0 || (channels != 1 && channels != 3) ||
      pixels.size() != std::size_t(width) * std::size_t(height) * std::size_t(channels)) {
    *error = "the pixels do not make a " + std::to_string(width) + " x " + std::to_string(height) +
             " picture";
    return nullptr;
  }
  Picture image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
    *error = "picture too large";
    return nullptr;
  }
  cairo_surface_flush(image.get());
  unsigned char* data = cairo_image_surface_get_data(image.get());
  const int stride = cairo_image_surface_get_stride(image.get());
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = pixels.data() + std::size_t(y) * std::size_t(width) * channels;
    auto* out = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t{y} * stride);
    for (int x = 0; x < width; ++x, in += channels) {
      const std::uint32_t r = in[0], g = in[channels == 3 ? 1 : 0], b = in[channels == 3 ? 2 : 0];
      out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;  // cairo's native xRGB words
    }
  }
  cairo_surface_mark_dirty(image.get());
  return std::make_unique<DecodedImage>(std::move(image));
}

}  // namespace platform::gdi
