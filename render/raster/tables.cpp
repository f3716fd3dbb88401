/*
 * Fills the caller's table elements in place, failing without writing anything when the span is
 * too short.
 */
#include "render/raster/tables.h"

#include <cstring>

namespace render {

bool BuildDitherTables(std::span<std::uint8_t> element, bool hasDyeSub) {
  if (element.size() < kDitherTablesSize) return false;
  std::uint8_t* out = element.data();
  if (hasDyeSub) {
    for (int k = 0; k < 16; ++k) {
      for (int v = 0; v < 256; ++v) *out++ = DyeSubLevel(k, v);
    }
  }
  // Without dye-sub, the matrix lands at offset 0 and 4096 zero bytes follow. With dye-sub, it
  // lands at 4096 and nothing is left to clear.
  std::memcpy(out, kThresholdMatrix.data(), kThresholdMatrix.size());
  out += kThresholdMatrix.size();
  // The element is one size for both layouts; the unused tail stays zero.
  std::memset(out, 0, static_cast<std::size_t>(element.data() + kDitherTablesSize - out));
  return true;
}

bool BuildLuminanceTables(std::span<std::uint8_t> element) {
  if (element.size() < kLuminanceTablesSize) return false;
  static constexpr std::uint16_t kWeights[3] = {77, 151, 28};
  std::uint8_t* out = element.data();
  for (std::uint16_t weight : kWeights) {
    for (std::uint16_t i = 0; i < 256; ++i) {
      // The largest value, 151 * 255 = 38505, fits in 16 bits, and memcpy writes it in host order
      // without alignment demands.
      const std::uint16_t value = static_cast<std::uint16_t>(weight * i);
      std::memcpy(out, &value, sizeof value);
      out += sizeof value;
    }
  }
  return true;
}

}  // namespace render
