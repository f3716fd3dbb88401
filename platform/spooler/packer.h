// Packs returned records the host's way: fixed records at the front of the
// caller's buffer, their texts and settings records behind them, pointers
// pointing there. Callers fill twice: once to measure, once to write.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/base/types.h"

namespace platform::spooler {

class Packer {
 public:
  Packer(BYTE* base, std::size_t fixed) : base_(base), used_(fixed) {}

  std::size_t used() const { return used_; }

  // A copy of a UTF-8 text in the wide (WCHAR) or narrow (char) form.
  template <class Ch>
  Ch* Str(std::string_view utf8) {
    if constexpr (sizeof(Ch) == sizeof(WCHAR)) {
      WString w = ToWide(utf8);
      return static_cast<Ch*>(Place(w.data(), w.size() * sizeof(WCHAR), sizeof(WCHAR), 2));
    } else {
      return static_cast<Ch*>(Place(utf8.data(), utf8.size(), 1, 1));
    }
  }

  // A copy of a byte record (settings record), 8-aligned; null when empty.
  void* Bytes(std::span<const BYTE> bytes) {
    if (bytes.empty()) return nullptr;
    return Place(bytes.data(), bytes.size(), 0, 8);
  }

  template <class T>
  void Put(std::size_t index, const T& record) {
    if (base_) std::memcpy(base_ + index * sizeof(T), &record, sizeof(T));
  }

 private:
  void* Place(const void* src, std::size_t n, std::size_t terminator, std::size_t align) {
    used_ = (used_ + align - 1) / align * align;
    void* at = base_ ? base_ + used_ : nullptr;
    if (at) {
      if (n) std::memcpy(at, src, n);
      if (terminator) std::memset(static_cast<BYTE*>(at) + n, 0, terminator);
    }
    used_ += n + terminator;
    return at;
  }

  BYTE* base_;
  std::size_t used_;
};

// Measures, then writes when the caller's buffer is big enough; otherwise
// fails with ERROR_INSUFFICIENT_BUFFER and *needed set.
template <class Fill>
BOOL PackInto(BYTE* buffer, DWORD size, DWORD* needed, std::size_t fixed, Fill fill) {
  Packer measure(nullptr, fixed);
  fill(measure);
  if (needed) *needed = static_cast<DWORD>(measure.used());
  if (measure.used() == 0) return TRUE;  // nothing to return needs no buffer
  if (!buffer || size < measure.used()) return Fail(ERROR_INSUFFICIENT_BUFFER);
  Packer write(buffer, fixed);
  fill(write);
  return TRUE;
}

}  // namespace platform::spooler
