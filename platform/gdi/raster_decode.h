// PNG and JPEG decoding straight into 32-bit rows in the engine's surface
// order (red in the lowest byte, the fourth byte 0xFF), so a picture drawn at
// its own size needs no swap or compositing pass; or into packed R, G, B
// rows, a quarter smaller and quicker to decode, for a picture decoded ahead
// and widened as it is copied into the surface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform::gdi {

// Far beyond any card (a card side is under a million pixels); keeps a
// hostile header from asking for gigabytes.
inline constexpr std::uint64_t kMaxImagePixels = 64u * 1024 * 1024;

// Whether a picture of this size is refused; then `message` says so with the
// size and the limit.
bool TooLarge(std::uint64_t width, std::uint64_t height, char* message, std::size_t message_size);

struct RasterInfo {
  int width = 0;
  int height = 0;
  bool opaque = true;  // no alpha channel and no transparent colour
};

// Row y of the picture goes to first + y * stride (stride may be negative).
struct RowTarget {
  unsigned char* first;
  std::ptrdiff_t stride;
  int pixel_bytes = 4;  // 4: the surface's order, fourth byte 0xFF; 3: R, G, B
};

// Widens one packed R, G, B row of width pixels into the surface's order.
void WidenRow(const unsigned char* rgb, unsigned char* out, int width);

// Headers only; false with a message naming the file in *error.
bool ReadPngInfo(const std::string& path, RasterInfo* info, std::string* error);
bool ReadJpegInfo(const std::string& path, RasterInfo* info, std::string* error);

// Decodes an opaque picture of the expected size into target; false with a
// message when the file cannot be decoded or is no longer of that size.
bool DecodePng(const std::string& path, const RasterInfo& expected, RowTarget target,
               std::string* error);
bool DecodeJpeg(const std::string& path, const RasterInfo& expected, RowTarget target,
                std::string* error);

// A decoder's reader: the header into *info and, with a target, every row
// (expected holds the size the picture was opened with). False with a
// message of at most message_size bytes.
using RasterReader = bool (*)(std::FILE* file, RasterInfo* info, const RowTarget* target,
                              const RasterInfo* expected, char* message, std::size_t message_size);

// Opens the file and runs the reader; the error names the file.
bool RunRasterReader(RasterReader read, const std::string& path, RasterInfo* info,
                     const RowTarget* target, const RasterInfo* expected, std::string* error);

}  // namespace platform::gdi
