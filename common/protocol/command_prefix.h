// The bytes every printer command starts with, in the job stream the driver
// writes and in the exchanges of the monitor, and the introducer of the job
// stream's blocks. The device model reads both with its own code on purpose.
#pragma once

#include <cstddef>
#include <cstdint>

namespace common::protocol {

// ESC 00 02, then one to three letters and, for some commands, an argument.
inline constexpr std::uint8_t kCommandPrefix[3] = {0x1B, 0x00, 0x02};

// A block header: ESC "_" "0" "0", then the content length as a 32-bit
// big-endian number.
inline constexpr std::uint8_t kBlockIntroducer[4] = {0x1B, '_', '0', '0'};
inline constexpr std::size_t kBlockHeaderSize = 8;

}  // namespace common::protocol
