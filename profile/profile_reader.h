// Where the settings record of a profile lies and which form it has. A file
// with a valid header carries the record from offset 48; any other file is a
// bare record from offset 0. The record's own lengths are checked by whoever
// applies it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvane {

// A profile is never longer than a header and the largest record the two
// 16-bit length fields can describe; a bigger file is refused unread.
inline constexpr std::size_t kMaxProfileBytes = 48 + 2 * 0xFFFF;

struct ProfileContents {
  bool has_header = false;
  bool wide = false;
  std::span<const std::uint8_t> record;
};

ProfileContents SplitProfile(std::span<const std::uint8_t> file);

}  // namespace orvane
