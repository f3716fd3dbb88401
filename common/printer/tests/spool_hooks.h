// Spooler calls of this test binary pass through hooks that can fail or
// hold back on purpose: the binary's own definitions come before the
// platform library's, and forward to it.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/types.h"

namespace spool_hooks {

struct Hooks {
  DWORD fail_set_level = 0;     // SetPrinterA/W at this level fails
  std::size_t write_chunk = 0;  // WritePrinter takes at most this much
  std::vector<BYTE> written;    // every byte WritePrinter took, in order
  int write_calls = 0;
  int set_calls = 0;
};

Hooks& Get();
void Reset();

}  // namespace spool_hooks
