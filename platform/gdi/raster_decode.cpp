/*
 * Shared plumbing for the PNG and JPEG decoders. RunRasterReader opens the file, lets the
 * decoder's reader fill a fixed message buffer, and puts the path in front of any failure.
 * TooLarge caps a header's pixel count before any rows are read.
 */
#include "platform/gdi/raster_decode.h"

#include <cstdio>
#include <memory>

namespace platform::gdi {
namespace {

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool TooLarge(std::uint64_t width, std::uint64_t height, char* message, std::size_t message_size) {
  // 9000 x 8000 = 72,000,000 exceeds 64 x 1024 x 1024 = 67,108,864, so that picture is refused.
  if (width * height <= kMaxImagePixels) return false;
  std::snprintf(message, message_size,
                "image too large: %llu x %llu pixels, above the limit of %llu megapixels",
                static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                static_cast<unsigned long long>(kMaxImagePixels / (1024 * 1024)));
  return true;
}

bool RunRasterReader(RasterReader read, const std::string& path, RasterInfo* info,
                     const RowTarget* target, const RasterInfo* expected, std::string* error) {
  // FileClose closes the file on every return path.
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  char message[256] = {};
  if (!read(file.get(), info, target, expected, message, sizeof message)) {
    *error = path + ": " + message;
    return false;
  }
  return true;
}

}  // namespace platform::gdi
