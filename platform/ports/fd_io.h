// Reads and writes on a non-blocking descriptor with poll-based time-outs,
// shared by the usb, socket and sim ports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/base/types.h"

namespace platform::ports {

// Outcome of one transfer: the bytes moved, or an error code for the last
// error (0 on success).
struct IoResult {
  std::size_t bytes = 0;
  DWORD error = 0;
};

// Reads what is available, waiting at most timeout_ms for the first byte.
// Nothing within the time-out is success with 0 bytes; a peer that hung up
// is ERROR_READ_FAULT.
IoResult ReadSome(int fd, std::span<std::uint8_t> buffer, int timeout_ms);

// Writes as much as the peer takes, waiting at most timeout_ms for each
// chunk. Nothing taken within the time-out is ERROR_TIMEOUT; a dropped peer
// is ERROR_WRITE_FAULT (with the bytes written before it dropped).
IoResult WriteAll(int fd, std::span<const std::uint8_t> bytes, int timeout_ms);

// Puts a descriptor into non-blocking mode; false on failure.
bool SetNonBlocking(int fd);

}  // namespace platform::ports
