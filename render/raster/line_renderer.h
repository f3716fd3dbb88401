// Turns one line of 32-bit pixels into one line record of a print panel:
// resin ribbons by threshold matrix or error diffusion with the thermal
// history of every dot, the dye-sub ribbon by a 4 x 4 ordered dither after a
// history correction. Works only in the caller's page buffers; nothing is
// allocated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "render/raster/record.h"

namespace render {

inline constexpr std::size_t kHistoryRowSize = 686;  // byte i + 1 = history of pixel i
inline constexpr std::size_t kErrorRowSize = 1352;   // 676 signed 16-bit, pixel i at i + 2
inline constexpr int kLinesAtOnce = 16;              // most lines RenderLines takes

// Head position of a line's first pixel, limited to 0..672.
int LeftDot(int formAreaLeftDots, int cardWidthDots, int horizontalOffset);

// What one print panel of a page is rendered with. The rows are the page's
// pool elements; the caller zeroes them at page start.
struct RasterPage {
  int ribbonType = 1;                          // 0..4 resin, 5 dye-sub black
  bool errorDiffusion = false;                 // resinDither 1; ignored for the dye-sub ribbon
  int leftDot = 0;                             // see LeftDot
  std::span<const std::uint8_t> ditherTables;  // the built dither-table element
  bool ditherHasDyeSub = false;                // how ditherTables was built
  std::span<std::uint8_t> history;             // this panel's history row
  std::span<std::uint8_t> historyScratch;      // dye-sub: the extra history row
  std::span<std::uint8_t> errorRowA;           // diffusion: the two error rows
  std::span<std::uint8_t> errorRowB;
};

class LineRenderer {
 public:
  // Takes the page's buffers. False (and the renderer unusable) when the
  // ribbon is unknown, leftDot is outside 0..672 or a buffer the method needs
  // is missing or too small.
  bool Start(const RasterPage& page);

  // Renders pixels (feed order, contiguous; only the first 672 count) of line
  // lineIndex into record: tag, repeat byte 0, every data byte rewritten.
  // Updates the history (and error) rows for the next line.
  void Render(std::span<const std::uint32_t> pixels, int lineIndex, Record record);

  // Renders lines[k] as line lineIndex + k into records[k] (as many records
  // as lines, at most kLinesAtOnce), byte for byte as Render calls one after
  // the other leave records and rows. Error diffusion decides the dots of
  // lines of the same length together; the other methods render them one by
  // one.
  void RenderLines(std::span<const std::span<const std::uint32_t>> lines, int lineIndex,
                   std::span<std::array<std::uint8_t, kRecordSize>> records);

  bool resin() const { return page_.ribbonType != 5; }

 private:
  // Starts a record: tag, repeat 0, data zeroed. The count of pixels that
  // are rendered, 0 when none are.
  int Open(std::span<const std::uint32_t> pixels, int lineIndex, Record record) const;
  void Fill(const std::uint8_t* levels, int n, Record record) const;

  RasterPage page_{};
  const std::uint8_t* matrix_ = nullptr;
  bool standardDyeSub_ = false;      // the dye-sub tables are the ones BuildDitherTables makes
  std::uint8_t levels_[2][64] = {};  // level by (dot, history sum)
  bool ready_ = false;
};

}  // namespace render
