/*
 * Renders one side of a Card as an RGB Image and writes images out as PNG. RenderSide lays down
 * print panels first and overlay panels after them. It maps head dots to card columns and repeated
 * lines to rows, mirroring both for the back. WritePng opens the file with CreatePrivateFile and
 * sets up libpng. The row writing happens in WriteRows, whose setjmp catches libpng's errors.
 */
#include "sim/card_image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "sim/private_file.h"

namespace sim {
namespace {

constexpr int kHeadLastCardDot = 751;
constexpr int kAreaTopDots = 2;
// Overlay shows as a light blue tint over whatever is printed.
constexpr std::uint8_t kTint[3] = {214, 232, 255};

// Two 4-bit dots share each byte: dot 16 is the low nibble of byte 16, and dot 400 is the high
// nibble of byte 16. The record must hold at least x - 384 + 1 bytes.
int DotLevel(const std::vector<std::uint8_t>& dots, int x) {
  return x < 384 ? dots[x] & 0x0F : dots[x - 384] >> 4;
}

}  // namespace

int CardWidthDots(bool small_size) { return small_size ? 619 : 638; }
int CardLengthDots(bool small_size) { return small_size ? 997 : 1014; }

Image RenderSide(const Card& card, int side) {
  Image img;
  img.width = CardWidthDots(card.small_size);
  img.height = CardLengthDots(card.small_size);
  img.rgb.assign(static_cast<std::size_t>(img.width) * img.height * 3, 255);
  // For a full-size card 638 dots wide this is 113, so column x reads head dot 113 + x; for the
  // small size it is 132.
  const int first_dot = kHeadLastCardDot - img.width;
  // Print panels first, overlay over them.
  for (bool overlay : {false, true}) {
    for (const Panel& p : card.panels) {
      if (p.side != side || (p.kind == '4') != overlay) continue;
      // The offset counts half lines, so offset 5 starts at row 2 + 2 = 4.
      int row = kAreaTopDots + p.offset / 2;
      // Resin takes level 1 as warming only: no ink leaves the ribbon.
      const int blank_level = p.kind == '3' ? 1 : 0;
      for (const LineRecord& r : p.records) {
        for (int k = 0; k < r.repeat; ++k, ++row) {
          // Rows beyond the card still advance the row counter but draw nothing.
          if (row < 0 || row >= img.height) continue;
          for (int x = 0; x < img.width; ++x) {
            const int level = DotLevel(r.dots, first_dot + x);
            if (level <= blank_level) continue;
            // The back is mirrored on both axes: column 0 of row 0 lands at the bottom-right
            // pixel.
            const int px = side == 0 ? x : img.width - 1 - x;
            const int py = side == 0 ? row : img.height - 1 - row;
            std::uint8_t* rgb = img.At(px, py);
            for (int c = 0; c < 3; ++c) {
              // Print darkens to at most 255 - 17 * level, so level 15 gives 0 and level 2 gives
              // 221; taking the minimum keeps the darker of overlapping panels. Overlay scales
              // each channel by tint/255, so white's red becomes 214. The product is computed in
              // int, so it cannot wrap.
              rgb[c] = overlay ? static_cast<std::uint8_t>(rgb[c] * kTint[c] / 255)
                               : std::min<std::uint8_t>(
                                     rgb[c], static_cast<std::uint8_t>(255 - level * 17));
            }
          }
        }
      }
    }
  }
  return img;
}

namespace {

// libpng reports failure by longjmp, so the writing lives in a function that
// holds no object with a destructor.
bool WriteRows(png_structp png, png_infop info, FILE* file, const Image& image) {
  // setjmp returns nonzero when libpng jumps back after an error, and the write then reports
  // failure.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, 11811, 11811, PNG_RESOLUTION_METER);  // 300 dpi
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) png_write_row(png, image.At(0, y));
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool WritePng(const Image& image, const std::string& path, std::string& error) {
  File file = CreatePrivateFile(path);
  if (!file) {
    error = "cannot create " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // The info struct is made only when the write struct exists, so one null test covers both.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "libpng could not start";
    return false;
  }
  bool ok = WriteRows(png, info, file.get(), image);
  // Destroyed whether or not the rows were written.
  png_destroy_write_struct(&png, &info);
  // fclose always runs. Its failure counts too, since flushing buffered data can fail.
  ok = std::fclose(file.release()) == 0 && ok;
  if (!ok) error = "libpng failed writing " + path;
  return ok;
}

}  // namespace sim
