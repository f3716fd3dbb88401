// Per-thread last error: every entry point reports failure as a zero result
// and says why here.
#pragma once

#include "platform/base/types.h"

extern "C" {
void SetLastError(DWORD code);
DWORD GetLastError();
}

namespace platform {

// Sets the last error and returns FALSE, for the common "fail with code" path.
inline BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// Keeps the thread's last error across cleanup that may touch it.
class KeepLastError {
 public:
  KeepLastError() : saved_(GetLastError()) {}
  ~KeepLastError() { SetLastError(saved_); }
  KeepLastError(const KeepLastError&) = delete;
  KeepLastError& operator=(const KeepLastError&) = delete;

 private:
  DWORD saved_;
};

// A short English text for a code, for programs that show errors to people.
const char* ErrorText(DWORD code);

}  // namespace platform
