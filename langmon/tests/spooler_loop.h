// The despooler's way of writing a job: each buffer is offered again from
// where the monitor stopped until it is all consumed.
#pragma once

#include <cstdint>
#include <vector>

#include "langmon/entry/entry_points.h"

namespace langmon::testing {

// False when WritePort fails, reports more than offered, or a buffer sees
// more than max_idle calls in a row without progress.
inline bool FeedBuffers(HANDLE port, std::vector<std::vector<std::uint8_t>>& buffers,
                        int max_idle = 100) {
  for (auto& buffer : buffers) {
    std::size_t offset = 0;
    int idle = 0;
    while (offset < buffer.size()) {
      DWORD written = 0;
      const auto left = static_cast<DWORD>(buffer.size() - offset);
      if (!WritePort(port, buffer.data() + offset, left, &written) || written > left) return false;
      offset += written;
      idle = written ? 0 : idle + 1;
      if (idle > max_idle) return false;
    }
  }
  return true;
}

}  // namespace langmon::testing
