/*
 * Each line goes through the same steps. Start checks a page's buffers once and fixes the matrix
 * pointer, whether the dye-sub tables are the standard ones, and the level table by (dot, history
 * sum). Open then writes the record's header and zeroes its data. One of three kernels fills a
 * local levels array and updates the page's history and error rows. Fill packs those levels into
 * the record by head position. RenderLines hands equal-length diffusion lines to the kernel
 * together and otherwise calls Render line by line.
 */
#include "render/raster/line_renderer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "render/raster/kernels.h"
#include "render/raster/tables.h"

namespace render {
namespace {

// Ribbons 1 and 4 blend the neighbours' history; the others weigh it.
bool MatrixBlended(int ribbon) { return ribbon == 1 || ribbon == 4; }
bool DiffusionBlended(int ribbon) { return ribbon != 3; }

// Ribbons 1, 4 and 5 all take the default case; Start asks for levels even for the dye-sub ribbon,
// which does not use them.
std::span<const std::uint8_t> DotLevels(int ribbon, bool diffusion) {
  switch (ribbon) {
    case 0: return diffusion ? std::span<const std::uint8_t>(kLevelsDiffusion0) : kLevelsMatrix0;
    case 2: return diffusion ? std::span<const std::uint8_t>(kLevelsDiffusion2) : kLevelsMatrix2;
    case 3: return diffusion ? std::span<const std::uint8_t>(kLevelsDiffusion3) : kLevelsMatrix3;
    default: return diffusion ? std::span<const std::uint8_t>(kLevelsDiffusion1) : kLevelsMatrix1;
  }
}

// True when the element holds the dye-sub tables BuildDitherTables makes.
bool StandardDyeSubTables(std::span<const std::uint8_t> tables) {
  for (int k = 0; k < 16; ++k) {
    for (int v = 0; v < 256; ++v) {
      if (tables[static_cast<std::size_t>(256 * k + v)] != DyeSubLevel(k, v)) return false;
    }
  }
  return true;
}

}  // namespace

int LeftDot(int formAreaLeftDots, int cardWidthDots, int horizontalOffset) {
  // With formAreaLeftDots 0, cardWidthDots kMaxLinePixels and offset 0 the dot is 79; any result
  // outside 0..kMaxLinePixels is clamped to it.
  const int dot = formAreaLeftDots - cardWidthDots + horizontalOffset + kMaxLinePixels + 79;
  return std::clamp(dot, 0, kMaxLinePixels);
}

bool LineRenderer::Start(const RasterPage& page) {
  // Cleared first, so a failed Start also disables a renderer that an earlier Start had readied.
  ready_ = false;
  if (page.ribbonType < 0 || page.ribbonType > 5) return false;
  if (page.leftDot < 0 || page.leftDot > kMaxLinePixels) return false;
  if (page.history.size() < kHistoryRowSize) return false;
  if (page.ditherTables.size() < kDitherTablesSize) return false;
  const bool dyeSub = page.ribbonType == 5;
  if (dyeSub && (!page.ditherHasDyeSub || page.historyScratch.size() < kHistoryRowSize))
    return false;
  // The error rows are checked only when resin diffusion will use them; a dye-sub page ignores
  // errorDiffusion.
  if (!dyeSub && page.errorDiffusion &&
      (page.errorRowA.size() < kErrorRowSize || page.errorRowB.size() < kErrorRowSize)) {
    return false;
  }
  page_ = page;
  matrix_ = page.ditherTables.data() + MatrixOffset(page.ditherHasDyeSub);
  // Knowing once per page that the tables are standard lets DyeSubLine compute levels instead of
  // looking them up.
  standardDyeSub_ = dyeSub && StandardDyeSubTables(page.ditherTables.first(kDyeSubTablesSize));
  // No dot: level 1 (a warming pulse) below the threshold sum, else 0.
  // Sums past a table's end cannot occur; they repeat its last level.
  const std::span<const std::uint8_t> dotLevels = DotLevels(page.ribbonType, page.errorDiffusion);
  // A no-dot pixel warms below 10 under diffusion but below 15 under the matrix, so a sum of 12
  // gives level 0 or 1 respectively.
  const int coolFrom = page.errorDiffusion ? 10 : 15;
  for (int sum = 0; sum < 64; ++sum) {
    levels_[0][sum] = sum < coolFrom ? 1 : 0;
    // A table of 40 entries gives sums 40..63 its entry 39.
    levels_[1][sum] = dotLevels[std::min<std::size_t>(sum, dotLevels.size() - 1)];
  }
  ready_ = true;
  return true;
}

int LineRenderer::Open(std::span<const std::uint32_t> pixels, int lineIndex, Record record) const {
  record[0] = kRecordTag;
  record[1] = 0;
  std::memset(record.data() + 2, 0, kRecordDataSize);
  const int n = static_cast<int>(std::min<std::size_t>(pixels.size(), kMaxLinePixels));
  // With no pixels to render the record keeps its tag, repeat 0 and zeroed data.
  return !ready_ || lineIndex < 0 ? 0 : n;
}

void LineRenderer::Render(std::span<const std::uint32_t> pixels, int lineIndex, Record record) {
  const int n = Open(pixels, lineIndex, record);
  if (n == 0) return;
  std::uint8_t levels[kMaxLinePixels];
  const kernels::Line line{pixels.data(),        n,     page_.leftDot, lineIndex,
                           page_.history.data(), levels};
  if (page_.ribbonType == 5) {
    kernels::DyeSubLine(line, page_.ditherTables.data(), standardDyeSub_,
                        page_.historyScratch.data());
  } else if (page_.errorDiffusion) {
    kernels::DiffusionLines(&line, 1, page_.errorRowA.data(), page_.errorRowB.data(), levels_,
                            DiffusionBlended(page_.ribbonType));
  } else {
    kernels::MatrixLine(line, matrix_, levels_, MatrixBlended(page_.ribbonType));
  }
  Fill(levels, n, record);
}

void LineRenderer::RenderLines(std::span<const std::span<const std::uint32_t>> lines, int lineIndex,
                               std::span<std::array<std::uint8_t, kRecordSize>> records) {
  const auto count = static_cast<int>(std::min(lines.size(), records.size()));
  // Lines go together only for resin diffusion, all of one length, at most kLinesAtOnce of them,
  // with lineIndex + count - 1 still a valid int.
  const bool together = ready_ && page_.ribbonType != 5 && page_.errorDiffusion && lineIndex >= 0 &&
                        count <= kLinesAtOnce && lineIndex <= INT32_MAX - count &&
                        std::all_of(lines.begin(), lines.begin() + count, [&](const auto& line) {
                          return line.size() == lines[0].size();
                        });
  if (!together) {
    for (int k = 0; k < count; ++k) Render(lines[k], lineIndex + k, records[k]);
    return;
  }
  std::uint8_t levels[kLinesAtOnce][kMaxLinePixels];
  kernels::Line many[kLinesAtOnce];
  int n = 0;
  for (int k = 0; k < count; ++k) {
    n = Open(lines[k], lineIndex + k, records[k]);
    many[k] = {lines[k].data(), n, page_.leftDot, lineIndex + k, page_.history.data(), levels[k]};
  }
  // All lines share a length and the ready and lineIndex checks, so the last Open's n holds for
  // every line; when it is 0 the records are already opened.
  if (n == 0) return;
  kernels::DiffusionLines(many, count, page_.errorRowA.data(), page_.errorRowB.data(), levels_,
                          DiffusionBlended(page_.ribbonType));
  for (int k = 0; k < count; ++k) Fill(levels[k], n, records[k]);
}

void LineRenderer::Fill(const std::uint8_t* levels, int n, Record record) const {
  // Dots below 384 fill whole bytes, dots from 384 on the high halves.
  std::uint8_t* data = record.data() + 2;
  const int left = page_.leftDot;
  // With left 300 and n 200: pixels 0..83 copy into bytes 300..383, and pixels 84..199 (dots
  // 384..499) go into the high halves of bytes 0..115, as far as kHeadDots allows.
  const int lowEnd = std::clamp(static_cast<int>(kRecordDataSize) - left, 0, n);
  const int highEnd = std::clamp(kHeadDots - left, 0, n);
  if (lowEnd > 0) std::memcpy(data + left, levels, static_cast<std::size_t>(lowEnd));
  for (int i = lowEnd; i < highEnd; ++i) {
    std::uint8_t& byte = data[left + i - static_cast<int>(kRecordDataSize)];
    // ORing keeps the low half that the whole-byte copy left in this byte.
    byte = static_cast<std::uint8_t>(byte | (levels[i] << 4));
  }
}

}  // namespace render
