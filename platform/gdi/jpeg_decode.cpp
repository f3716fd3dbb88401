// JPEG decoding with libjpeg. libjpeg reports fatal errors through a callback
// that must not return, so the decoder jumps back out; no C++ object with a
// destructor lives between setjmp and the libjpeg calls.
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "platform/gdi/raster_decode.h"

namespace platform::gdi {
namespace {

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

// Reads the header and, when target is set, every row as RGBX, which is
// the surface's order, or as packed RGB.
bool Read(std::FILE* file, RasterInfo* out, const RowTarget* target, const RasterInfo* expected,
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
  out->width = static_cast<int>(info.image_width);
  out->height = static_cast<int>(info.image_height);
  out->opaque = true;
  bool refused = TooLarge(info.image_width, info.image_height, message, message_size);
  if (!refused && target && (out->width != expected->width || out->height != expected->height)) {
    std::snprintf(message, message_size, "changed since it was opened");
    refused = true;
  }
  if (refused || !target) {
    jpeg_destroy_decompress(&info);
    return !refused;
  }
  info.out_color_space = target->pixel_bytes == 3 ? JCS_RGB : JCS_EXT_RGBX;
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW line =
        target->first + target->stride * static_cast<std::ptrdiff_t>(info.output_scanline);
    jpeg_read_scanlines(&info, &line, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool ReadJpegInfo(const std::string& path, RasterInfo* info, std::string* error) {
  return RunRasterReader(Read, path, info, nullptr, nullptr, error);
}

bool DecodeJpeg(const std::string& path, const RasterInfo& expected, RowTarget target,
                std::string* error) {
  RasterInfo info;
  return RunRasterReader(Read, path, &info, &target, &expected, error);
}

}  // namespace platform::gdi
