// PNG decoding with libpng. libpng reports fatal errors by longjmp out of
// its callback; no C++ object with a destructor lives between setjmp and the
// libpng calls.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/gdi/raster_decode.h"

namespace platform::gdi {
namespace {

struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[200] = {};
};

void OnError(png_structp png, png_const_charp text) {
  auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
  std::snprintf(reader->message, sizeof reader->message, "%s", text);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Reads the header and, when target is set, every row. The transforms are
// the ones cairo applies, so an opaque picture decodes to the same bytes.
bool ReadRows(std::FILE* file, RasterInfo* info, const RowTarget* target,
              const RasterInfo* expected, png_bytep* rows, char* message,
              std::size_t message_size) {
  Reader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnError, OnWarning);
  if (!r.png) {
    std::snprintf(message, message_size, "out of memory");
    return false;
  }
  r.info = png_create_info_struct(r.png);
  if (!r.info || setjmp(png_jmpbuf(r.png))) {
    png_destroy_read_struct(&r.png, &r.info, nullptr);
    std::snprintf(message, message_size, "%s", r.message[0] ? r.message : "out of memory");
    return false;
  }
  png_init_io(r.png, file);
#ifdef PNG_IGNORE_ADLER32
  // Every IDAT chunk carries a CRC already; the second checksum is redundant.
  png_set_option(r.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_read_info(r.png, r.info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, color = 0, interlace = 0;
  png_get_IHDR(r.png, r.info, &width, &height, &depth, &color, &interlace, nullptr, nullptr);
  info->width = static_cast<int>(width);
  info->height = static_cast<int>(height);
  info->opaque = !(color & PNG_COLOR_MASK_ALPHA) && !png_get_valid(r.png, r.info, PNG_INFO_tRNS);
  if (TooLarge(width, height, message, message_size)) {
    png_destroy_read_struct(&r.png, &r.info, nullptr);
    return false;
  }
  if (target) {
    if (!info->opaque || info->width != expected->width || info->height != expected->height) {
      png_destroy_read_struct(&r.png, &r.info, nullptr);
      std::snprintf(message, message_size, "changed since it was opened");
      return false;
    }
    if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
    if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
    if (depth == 16) png_set_strip_16(r.png);
    if (depth < 8) png_set_packing(r.png);
    if (color == PNG_COLOR_TYPE_GRAY) png_set_gray_to_rgb(r.png);
    png_set_interlace_handling(r.png);
    if (target->pixel_bytes == 4) png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) !=
        std::size_t{width} * static_cast<std::size_t>(target->pixel_bytes)) {
      png_destroy_read_struct(&r.png, &r.info, nullptr);
      std::snprintf(message, message_size, "unsupported pixel format");
      return false;
    }
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = target->first + target->stride * y;
    png_read_image(r.png, rows);
    png_read_end(r.png, nullptr);
  }
  png_destroy_read_struct(&r.png, &r.info, nullptr);
  return true;
}

// The row pointers live outside the function libpng may jump out of.
bool Read(std::FILE* file, RasterInfo* info, const RowTarget* target, const RasterInfo* expected,
          char* message, std::size_t message_size) {
  std::vector<png_bytep> rows(target ? static_cast<std::size_t>(expected->height) : 0);
  return ReadRows(file, info, target, expected, rows.data(), message, message_size);
}

}  // namespace

bool ReadPngInfo(const std::string& path, RasterInfo* info, std::string* error) {
  return RunRasterReader(Read, path, info, nullptr, nullptr, error);
}

bool DecodePng(const std::string& path, const RasterInfo& expected, RowTarget target,
               std::string* error) {
  RasterInfo info;
  return RunRasterReader(Read, path, &info, &target, &expected, error);
}

}  // namespace platform::gdi
