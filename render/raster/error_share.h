// An error's share for error diffusion: error / 48, truncated toward zero.
#pragma once

namespace render::kernels {

// On the pixel-to-pixel chain of error diffusion a 32-bit multiply, exact
// for every error within 16 bits (errors inside a line stay far within),
// saves the widening of the usual 64-bit one; other values divide.
inline int ErrorShare(int error) {
  if (error < -32768 || error > 32767) [[unlikely]]
    return error / 48;
  return ((error * 43691) >> 21) - (error >> 31);
}

}  // namespace render::kernels
