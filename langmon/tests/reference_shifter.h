// A plain, whole-stream statement of what the monitor sends for a job: the
// blocks are walked once, every print line is shifted, and everything else
// passes unchanged. The monitor works buffer by buffer with a carry store;
// whatever the cuts, it must send exactly this.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "langmon/protocol/line_shift.h"
#include "platform/base/byte_order.h"

namespace langmon::testing {

inline std::vector<std::uint8_t> ReferenceShift(std::vector<std::uint8_t> s, std::int32_t shift) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  int state = 0;  // 0 commands, 1 line data, 2 line or command, 6 panel start
  while (i < n) {
    // A block header; anything else makes the rest of the stream raw, and an
    // incomplete header at the end goes out as it is.
    if (n - i < 2 || s[i] != 0x1B || s[i + 1] != 0x5F || n - i < 8) return s;
    const std::size_t block_end = i + 8 + platform::LoadBE32(s.data() + i + 4);
    i += 8;
    // Walks the block's payload; a step the block is too short for skips
    // to its end, a step the stream is too short for ends the walk.
    auto enough = [&](std::size_t need, bool* skip) {
      *skip = block_end - i < need;
      return *skip || n - i >= need;
    };
    while (i < block_end && i < n) {
      bool skip = false;
      if (state == 1) {
        if (!enough(384, &skip)) return s;
        if (skip) {
          i = block_end, state = 0;
          continue;
        }
        ShiftLine(std::span<std::uint8_t, 384>(s.data() + i, 384), shift);
        i += 384, state = 2;
      } else if (state == 2) {
        if (s[i] != 0x8C) {
          state = 0;
          continue;
        }
        if (!enough(2, &skip)) return s;
        if (skip) {
          i = block_end, state = 0;
          continue;
        }
        i += 2, state = 1;
      } else if (state == 6) {
        while (i < block_end && i < n && s[i] != 0x8C) ++i;
        if (i < block_end && i < n) state = 2;
      } else {
        if (block_end - i < 4) {
          i = block_end;
          continue;
        }
        if (n - i < 4) return s;
        if (s[i] != 0x1B || s[i + 1] != 0 || s[i + 2] != 2) {
          ++i;
          continue;
        }
        const std::uint8_t letter = s[i + 3];
        if (letter == 'C') {
          i += 4;
          state = 6;
        } else if (letter == 'X' || letter == 'm') {
          const std::size_t head = letter == 'X' ? 5 : 7;
          if (!enough(head, &skip)) return s;
          const std::size_t need = skip || letter == 'X' ? head : head + s[i + 6];
          if (!skip && !enough(need, &skip)) return s;
          if (skip) {
            i = block_end, state = 0;
            continue;
          }
          if (letter == 'X' && s[i + 4] == 'Z') state = 5;
          i += need;
        } else {
          if (letter == 'J') state = 3;
          if (letter == 'j') state = 4;
          i += 4;
        }
      }
    }
    if (i < block_end) return s;  // the stream ends inside this block
  }
  return s;
}

}  // namespace langmon::testing
