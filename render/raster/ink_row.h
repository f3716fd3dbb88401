// A line's inks in one vector pass ahead of the kernels' loops. Internal to
// the raster library.
#pragma once

#include <cstdint>
#include <cstring>

// Built for AVX2 and for the baseline; the loader picks one per machine.
#ifndef ORVANE_VECTOR_CLONES
#define ORVANE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif

#include "render/raster/kernels.h"
#include "render/raster/record.h"
#include "render/raster/tables.h"

namespace render::kernels {

// ink[i] = Ink(pixels[i]) for i in 0..n-1, 16 pixels a step where the
// processor has AVX2 (ink_line.cpp).
void InkLine(const std::uint32_t* pixels, int n, std::uint8_t* ink);

// ink[i] for i in 0..n-1; 0 (white) from n to n + 63 and at -32..-1, so a
// kernel may read whole vectors around the line.
struct Inks {
  static constexpr int kPad = 32;
  std::uint8_t storage[kPad + kMaxLinePixels + 64];
  std::uint8_t* const ink = storage + kPad;

  explicit Inks(const Line& line) {
    InkLine(line.pixels, line.n, ink);
    std::memset(storage, 0, kPad);
    std::memset(ink + line.n, 0, 64);
  }
  Inks(const Inks&) = delete;
  Inks& operator=(const Inks&) = delete;
};

// 32 bytes as one vector: GCC lowers the operators to one AVX2 or two SSE2
// (or NEON) instructions, whichever the clone being run was built for.
// Clang refuses 32-byte vectors between inline helpers of the baseline
// clone, so it takes 16 a step; the results are the same.
#if defined(__clang__)
constexpr int kLanes = 16;
#else
constexpr int kLanes = 32;
#endif
using Bytes = std::uint8_t __attribute__((vector_size(kLanes)));

inline Bytes LoadBytes(const std::uint8_t* p) {
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StoreBytes(std::uint8_t* p, Bytes v) { std::memcpy(p, &v, sizeof v); }

// What comparing two Bytes gives: -1 where it holds, else 0.
using Mask = signed char __attribute__((vector_size(kLanes)));

// 1 where the lanes' comparison holds, else 0.
inline Bytes Ones(Mask mask) { return reinterpret_cast<Bytes>(mask) & 1; }

}  // namespace render::kernels
