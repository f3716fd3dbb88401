// A listing of the spooler's (printers, jobs) read whole. Such a list is
// asked for twice: once for its size, once for the list itself; it may grow
// in between (a printer installed, a job's status line changed), and the
// read then wants more room. It is asked for again with the new size.
#pragma once

#include <cstdint>
#include <vector>

namespace spooler_access {

enum class Listed { kDone, kWantsMoreRoom, kFailed };

// call(data, size, &needed, &count, &error) asks for the list with `size`
// bytes of room at data: kDone with the list there and its length in count,
// kWantsMoreRoom with the room it needs in needed, kFailed with the error
// code. True with the list in *buffer and its length in *count; false with
// *error when it failed or kept growing.
template <typename Call>
bool ReadListing(Call call, std::vector<std::uint8_t>* buffer, std::uint32_t* count,
                 std::uint32_t* error) {
  constexpr int kTries = 10;
  std::uint32_t needed = 0, why = 0;
  for (int tries = 0;; ++tries) {
    buffer->resize(needed);
    *count = 0;
    switch (call(needed ? buffer->data() : nullptr, needed, &needed, count, &why)) {
      case Listed::kDone: return true;
      case Listed::kWantsMoreRoom:
        if (tries < kTries) continue;
        break;
      case Listed::kFailed: break;
    }
    *error = why;
    return false;
  }
}

}  // namespace spooler_access
