// Packed R, G, B rows widened into the surface's 32-bit order.
#include <cstring>

#include "platform/gdi/raster_decode.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform::gdi {

namespace {

void WidenTail(const unsigned char* rgb, unsigned char* out, int from, int width) {
  for (int x = from; x < width; ++x) {
    out[4 * x] = rgb[3 * x];
    out[4 * x + 1] = rgb[3 * x + 1];
    out[4 * x + 2] = rgb[3 * x + 2];
    out[4 * x + 3] = 0xFF;
  }
}

void WidenPlain(const unsigned char* rgb, unsigned char* out, int width) {
  int x = 0;
  // Four bytes read for three kept: every pixel but the row's last has a
  // byte after it. The word is the bytes in memory order whatever the host.
  for (; x + 1 < width; ++x) {
    unsigned char word[4];
    std::memcpy(word, rgb + 3 * x, 4);
    word[3] = 0xFF;
    std::memcpy(out + 4 * x, word, 4);
  }
  WidenTail(rgb, out, x, width);
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels a step: sixteen bytes read for the twelve kept, so the step
// stops while six pixels (eighteen bytes) remain.
__attribute__((target("ssse3"))) void WidenSsse3(const unsigned char* rgb, unsigned char* out,
                                                 int width) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int x = 0;
  for (; x + 6 <= width; x += 4) {
    const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 3 * x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x),
                     _mm_or_si128(_mm_shuffle_epi8(packed, spread), opaque));
  }
  WidenTail(rgb, out, x, width);
}
#endif

using Widen = void (*)(const unsigned char*, unsigned char*, int);

Widen ChooseWiden() {
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("ssse3")) return WidenSsse3;
#endif
  return WidenPlain;
}

}  // namespace

void WidenRow(const unsigned char* rgb, unsigned char* out, int width) {
  static const Widen widen = ChooseWiden();
  widen(rgb, out, width);
}

}  // namespace platform::gdi
