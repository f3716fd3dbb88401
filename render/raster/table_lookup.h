// Bytes looked up in a 128-entry table, 32 at a time where the processor
// has AVX2. Internal to the raster library.
#pragma once

#include <cstdint>

namespace render::kernels {

// out[i] = table[index[i]] for i < n; every index below 128. index and out
// may be read and written up to the next multiple of 32 past n.
void LookUp128(const std::uint8_t* table, const std::uint8_t* index, std::uint8_t* out, int n);

}  // namespace render::kernels
