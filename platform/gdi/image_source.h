// Pictures the application side can draw: PNG and JPEG files (decoded when
// drawn, straight into the surface when drawn at their own size) and PDF
// pages (rendered at the size they are drawn, by the vector plugin).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// cairo's surface type, named without cairo's header so that programs using
// this one need not see cairo.
struct _cairo_surface;
struct SURFOBJ;
struct RECTL;

namespace platform::gdi {

struct PictureFree {
  void operator()(_cairo_surface* s) const;
};
// A rendered picture: a cairo image surface.
using Picture = std::unique_ptr<_cairo_surface, PictureFree>;

enum class ImageKind : std::uint8_t { Unreadable, Unknown, Png, Jpeg, Pdf };

// What a file holds, by its first bytes, as Open recognises it.
ImageKind ImageFileKind(const std::string& path);

class ImageSource {
 public:
  // Recognises the file by its first bytes. page selects a PDF page
  // (0-based) and is ignored for other files. Null with a message in *error.
  static std::unique_ptr<ImageSource> Open(const std::string& path, int page, std::string* error);
  // A picture from rows of 8-bit grey (channels 1) or RGB (channels 3)
  // pixels, top row first. Null with a message when the sizes disagree.
  static std::unique_ptr<ImageSource> FromPixels(int width, int height, int channels,
                                                 std::span<const std::uint8_t> pixels,
                                                 std::string* error);
  virtual ~ImageSource() = default;

  // Natural size: pixels for pictures, points for PDF pages.
  virtual double width() const = 0;
  virtual double height() const = 0;
  // A new w × h image in cairo's own pixel order, the picture scaled to fill
  // it; an image in an error state when the file cannot be decoded.
  virtual Picture Render(int w, int h) const = 0;
  // Draws the picture scaled to fill rect on a 32-bit engine surface, clipped
  // to rect. False with *error set when the file cannot be decoded.
  virtual bool DrawOn(const SURFOBJ& surface, const RECTL& rect, std::string* error) const;
};

}  // namespace platform::gdi
