// Ink() of a line's pixels, a vector a step: red and blue weighted by one
// multiply-add of the even bytes, green by one of the odd bytes. The AVX2
// path is chosen once where the processor has it.
#include <cstdint>

#include "render/raster/ink_row.h"
#include "render/raster/tables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if (defined(__x86_64__) || defined(__i386__)) && !defined(ORVANE_NO_AVX2_PATH)
#include <immintrin.h>
#define ORVANE_HAVE_AVX2_PATH 1
#endif

namespace render::kernels {
namespace {

// Pixels i.. as one step of the baseline; returns the first pixel left.
int InkSse2(const std::uint32_t* pixels, int n, std::uint8_t* ink, int i) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_set1_epi32(0x00FF00FF);
  const __m128i redBlue = _mm_set1_epi32(28 << 16 | 77), green = _mm_set1_epi32(151);
  const auto luminance = [&](const std::uint32_t* p) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i even = _mm_and_si128(four, bytes);
    const __m128i odd = _mm_and_si128(_mm_srli_epi32(four, 8), bytes);
    return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(even, redBlue), _mm_madd_epi16(odd, green)),
                          8);
  };
  for (; i + 8 <= n; i += 8) {
    const __m128i lum = _mm_packs_epi32(luminance(pixels + i), luminance(pixels + i + 4));
    const __m128i inks = _mm_sub_epi16(_mm_set1_epi16(255), lum);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(ink + i), _mm_packus_epi16(inks, inks));
  }
#else
  (void)pixels, (void)n, (void)ink;
#endif
  return i;
}

void InkPlain(const std::uint32_t* pixels, int n, std::uint8_t* ink) {
  for (int i = InkSse2(pixels, n, ink, 0); i < n; ++i) {
    ink[i] = static_cast<std::uint8_t>(Ink(pixels[i]));
  }
}

#if ORVANE_HAVE_AVX2_PATH
// 77 r + 151 g + 28 b >> 8 of the eight pixels at p, in 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i Luminance8(const std::uint32_t* p) {
  const __m256i bytes = _mm256_set1_epi32(0x00FF00FF);
  const __m256i redBlue = _mm256_set1_epi32(28 << 16 | 77), green = _mm256_set1_epi32(151);
  const __m256i eight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i even = _mm256_and_si256(eight, bytes);
  const __m256i odd = _mm256_and_si256(_mm256_srli_epi32(eight, 8), bytes);
  return _mm256_srli_epi32(
      _mm256_add_epi32(_mm256_madd_epi16(even, redBlue), _mm256_madd_epi16(odd, green)), 8);
}

__attribute__((target("avx2"))) void InkAvx2(const std::uint32_t* pixels, int n,
                                             std::uint8_t* ink) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    // The packs work within 128-bit halves; the permutes put the pixels
    // back in order.
    const __m256i lum = _mm256_permute4x64_epi64(
        _mm256_packs_epi32(Luminance8(pixels + i), Luminance8(pixels + i + 8)), 0xD8);
    const __m256i inks = _mm256_sub_epi16(_mm256_set1_epi16(255), lum);
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(inks, inks), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(ink + i), _mm256_castsi256_si128(packed));
  }
  for (i = InkSse2(pixels, n, ink, i); i < n; ++i) {
    ink[i] = static_cast<std::uint8_t>(Ink(pixels[i]));
  }
}
#endif

using InkFunction = void (*)(const std::uint32_t*, int, std::uint8_t*);

InkFunction Choose() {
#if ORVANE_HAVE_AVX2_PATH
  if (__builtin_cpu_supports("avx2")) return InkAvx2;
#endif
  return InkPlain;
}

}  // namespace

void InkLine(const std::uint32_t* pixels, int n, std::uint8_t* ink) {
  static const InkFunction chosen = Choose();
  chosen(pixels, n, ink);
}

}  // namespace render::kernels
