// Pictures the application side can draw: PNG and JPEG files (decoded once)
// and PDF pages (rendered at the size they are drawn).
#pragma once

#include <memory>
#include <string>

// cairo's surface type, named without cairo's header so that programs using
// this one need not see cairo.
struct _cairo_surface;

namespace platform::gdi {

struct PictureFree {
  void operator()(_cairo_surface* s) const;
};
// A rendered picture: a cairo image surface.
using Picture = std::unique_ptr<_cairo_surface, PictureFree>;

class ImageSource {
 public:
  // Recognises the file by its first bytes. page selects a PDF page
  // (0-based) and is ignored for other files. Null with a message in *error.
  static std::unique_ptr<ImageSource> Open(const std::string& path, int page, std::string* error);
  virtual ~ImageSource() = default;

  // Natural size: pixels for pictures, points for PDF pages.
  virtual double width() const = 0;
  virtual double height() const = 0;
  // A new w × h image in cairo's own pixel order, the picture scaled to fill it.
  virtual Picture Render(int w, int h) const = 0;
};

// JPEG through libjpeg into a cairo RGB24 image; null with *error set.
Picture DecodeJpeg(const std::string& path, std::string* error);

}  // namespace platform::gdi
