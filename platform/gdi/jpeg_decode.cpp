// JPEG decoding with libjpeg. libjpeg reports fatal errors through a callback
// that must not return, so the decoder jumps back out; no C++ object with a
// destructor lives between setjmp and the libjpeg calls.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "platform/gdi/cairo_ptr.h"
#include "platform/gdi/image_source.h"

namespace platform::gdi {
namespace {

// Far beyond any card; keeps a hostile header from asking for gigabytes.
constexpr std::uint64_t kMaxPixels = 64u * 1024 * 1024;

struct ErrorJump {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnFatal(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorJump*>(info->err);
  info->err->format_message(info, err->message);
  std::longjmp(err->jump, 1);
}

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Decodes into rows of RGB; false with the library's message.
bool DecodeRows(std::FILE* file, int* width, int* height, std::vector<unsigned char>* rgb,
                char* message, std::size_t message_size) {
  jpeg_decompress_struct info{};
  ErrorJump err{};
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnFatal;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    std::snprintf(message, message_size, "%s", err.message);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  if (std::uint64_t{info.image_width} * info.image_height > kMaxPixels) {
    jpeg_destroy_decompress(&info);
    std::snprintf(message, message_size, "image too large");
    return false;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  *width = static_cast<int>(info.output_width);
  *height = static_cast<int>(info.output_height);
  const std::size_t row = std::size_t{info.output_width} * 3;
  rgb->resize(row * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW line = rgb->data() + row * info.output_scanline;
    jpeg_read_scanlines(&info, &line, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

Picture DecodeJpeg(const std::string& path, std::string* error) {
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = "cannot open " + path;
    return nullptr;
  }
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  char message[JMSG_LENGTH_MAX] = {};
  if (!DecodeRows(file.get(), &w, &h, &rgb, message, sizeof(message))) {
    *error = path + ": " + message;
    return nullptr;
  }
  Picture image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) {
    *error = path + ": image too large";
    return nullptr;
  }
  unsigned char* data = cairo_image_surface_get_data(image.get());
  const int stride = cairo_image_surface_get_stride(image.get());
  for (int y = 0; y < h; ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<long>(y) * stride);
    const unsigned char* in = rgb.data() + static_cast<std::size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x, in += 3) {
      out[x] = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    }
  }
  cairo_surface_mark_dirty(image.get());
  return image;
}

}  // namespace platform::gdi
