// The write loop under WriteBufferToPrinter, apart from the spooler so a test
// can drive it with a write that takes only part of each buffer or fails.
#pragma once

#include <cstddef>
#include <span>

#include "platform/base/types.h"

namespace orvane {

// Same shape as the spooler's WritePrinter.
using WritePrinterFn = BOOL (*)(HANDLE printer, const void* data, DWORD size, DWORD* written);

// Writes from the first unwritten byte until all are written. A write that
// fails or reports no bytes (or more than offered) ends with failure.
inline BOOL WriteAll(WritePrinterFn write, HANDLE printer, std::span<const BYTE> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    std::size_t rest = data.size() - done;
    DWORD offered = rest > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(rest);
    DWORD written = 0;
    if (!write(printer, data.data() + done, offered, &written) || written == 0 ||
        written > offered) {
      return FALSE;
    }
    done += written;
  }
  return TRUE;
}

}  // namespace orvane
