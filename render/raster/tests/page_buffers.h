// The page buffers one print panel renders in, sized as the driver's pools.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "render/raster/line_renderer.h"
#include "render/raster/tables.h"

namespace render::testing {

// The vectors are sized by the table constants, so every test gets buffers that the renderer
// accepts. first and second are the two record arrays that tests hand to RecordMerger::Start.
struct PageBuffers {
  std::vector<std::uint8_t> dither = std::vector<std::uint8_t>(kDitherTablesSize);
  std::vector<std::uint8_t> history = std::vector<std::uint8_t>(kHistoryRowSize);
  std::vector<std::uint8_t> scratch = std::vector<std::uint8_t>(kHistoryRowSize);
  std::vector<std::uint8_t> errorA = std::vector<std::uint8_t>(kErrorRowSize);
  std::vector<std::uint8_t> errorB = std::vector<std::uint8_t>(kErrorRowSize);
  std::array<std::uint8_t, kRecordSize> first{}, second{};

  RasterPage Page(int ribbon, bool diffusion, int leftDot) {
    // Only ribbon 5 builds the dye-sub table layout, and ditherHasDyeSub tells the renderer which
    // layout the dither buffer holds.
    const bool dyeSub = ribbon == 5;
    BuildDitherTables(dither, dyeSub);
    RasterPage page;
    page.ribbonType = ribbon;
    page.errorDiffusion = diffusion;
    page.leftDot = leftDot;
    page.ditherTables = dither;
    page.ditherHasDyeSub = dyeSub;
    page.history = history;
    page.historyScratch = scratch;
    page.errorRowA = errorA;
    page.errorRowB = errorB;
    return page;
  }

  std::int16_t ErrorA(int entry) const {
    std::int16_t v;
    // memcpy reads the two bytes at 2*entry in host byte order without needing an aligned int16
    // access; entry 3 reads bytes 6 and 7.
    std::memcpy(&v, errorA.data() + 2 * entry, 2);
    return v;
  }
};

// Level of head dot x in a record.
inline int DotLevel(const std::array<std::uint8_t, kRecordSize>& record, int x) {
  // Dots below 384 use the low nibble of byte 2+x and later dots use the high nibble of byte
  // 2+x-384, so dot 400 is the high nibble of record[18].
  return x < 384 ? record[2 + x] & 0x0F : record[2 + x - 384] >> 4;
}

}  // namespace render::testing
