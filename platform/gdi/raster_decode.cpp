#include "platform/gdi/raster_decode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace platform::gdi {
namespace {

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool TooLarge(std::uint64_t width, std::uint64_t height, char* message, std::size_t message_size) {
  if (width * height <= kMaxImagePixels) return false;
  std::snprintf(message, message_size,
                "image too large: %llu x %llu pixels, above the limit of %llu megapixels",
                static_cast<unsigned long long>(width), static_cast<unsigned long long>(height),
                static_cast<unsigned long long>(kMaxImagePixels / (1024 * 1024)));
  return true;
}

void WidenRow(const unsigned char* rgb, unsigned char* out, int width) {
  int x = 0;
  // Four bytes read for three kept: every pixel but the row's last has a
  // byte after it. The word is the bytes in memory order whatever the host.
  for (; x + 1 < width; ++x) {
    unsigned char word[4];
    std::memcpy(word, rgb + 3 * x, 4);
    word[3] = 0xFF;
    std::memcpy(out + 4 * x, word, 4);
  }
  for (; x < width; ++x) {
    out[4 * x] = rgb[3 * x];
    out[4 * x + 1] = rgb[3 * x + 1];
    out[4 * x + 2] = rgb[3 * x + 2];
    out[4 * x + 3] = 0xFF;
  }
}

bool RunRasterReader(RasterReader read, const std::string& path, RasterInfo* info,
                     const RowTarget* target, const RasterInfo* expected, std::string* error) {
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
