/*
 * Maps byte indices through a 128-entry table, choosing once per process between a plain loop and
 * an AVX2 version that handles 32 indices per step.
 */
#include "render/raster/table_lookup.h"

#if (defined(__x86_64__) || defined(__i386__)) && !defined(ORVANE_NO_AVX2_PATH)
#include <immintrin.h>
#define ORVANE_HAVE_AVX2_PATH 1
#endif

namespace render::kernels {
namespace {

void LookUpPlain(const std::uint8_t* table, const std::uint8_t* index, std::uint8_t* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = table[index[i] & 127];
}

#if ORVANE_HAVE_AVX2_PATH
// Eight 16-entry shuffles, one per sixteenth of the table: an index is
// moved into 0x70..0x7F for its own sixteenth and saturates to 0x80 or
// more (a shuffle's zero) for every other.
__attribute__((target("avx2"))) void LookUpAvx2(const std::uint8_t* table,
                                                const std::uint8_t* index, std::uint8_t* out,
                                                int n) {
  // Each sixteenth is broadcast to both 128-bit lanes because the byte shuffle only selects within
  // a lane.
  __m256i parts[8];
  for (int t = 0; t < 8; ++t) {
    parts[t] = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * t)));
  }
  const __m256i sixteen = _mm256_set1_epi8(16), lift = _mm256_set1_epi8(0x70);
  const __m256i low7 = _mm256_set1_epi8(127);
  for (int i = 0; i < n; i += 32) {
    __m256i local =
        _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + i)), low7);
    __m256i level = _mm256_setzero_si256();
    for (int t = 0; t < 8; ++t) {
      // For index 37, t = 2 gives local 5, which is lifted to 0x75 and selects table[37]. At t =
      // 1, local 21 lifts to 0x85, and at t = 3, local 0xF5 saturates to 0xFF; both of these yield
      // zero.
      level = _mm256_or_si256(level, _mm256_shuffle_epi8(parts[t], _mm256_adds_epu8(local, lift)));
      local = _mm256_sub_epi8(local, sixteen);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), level);
  }
}
#endif

using LookUp = void (*)(const std::uint8_t*, const std::uint8_t*, std::uint8_t*, int);

LookUp Choose() {
#if ORVANE_HAVE_AVX2_PATH
  if (__builtin_cpu_supports("avx2")) return LookUpAvx2;
#endif
  return LookUpPlain;
}

}  // namespace

void LookUp128(const std::uint8_t* table, const std::uint8_t* index, std::uint8_t* out, int n) {
  // The static is initialised once, thread-safely, on the first call.
  static const LookUp chosen = Choose();
  chosen(table, index, out, n);
}

}  // namespace render::kernels
