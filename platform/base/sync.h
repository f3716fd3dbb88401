// Locks of the host: critical sections, and mutexes (unnamed within the
// process, or named across processes) reached through handles.
#pragma once

#include <string>

#include "platform/base/types.h"

struct SECURITY_ATTRIBUTES;  // accepted for shape; this platform has no ACLs

// A critical section: a recursive lock within one process. The storage is
// opaque; Initialize/Delete bracket its life.
struct CRITICAL_SECTION {
  alignas(16) unsigned char storage[64];
};

extern "C" {
void InitializeCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);

// Creates a mutex. With a name the mutex is shared by every process that
// opens the same name; when it existed already the handle is returned and
// the last error is ERROR_ALREADY_EXISTS. A named mutex disappears when the
// last process holding a handle ends, however it ends.
HANDLE CreateMutexW(SECURITY_ATTRIBUTES* attributes, BOOL initial_owner, const WCHAR* name);
HANDLE CreateMutexA(SECURITY_ATTRIBUTES* attributes, BOOL initial_owner, const char* name);
// WAIT_OBJECT_0 when the calling thread owns the mutex (ownership nests),
// WAIT_TIMEOUT when the time-out ran out, WAIT_FAILED for a bad handle.
// Time-outs run on the platform clock.
DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms);
BOOL ReleaseMutex(HANDLE handle);
BOOL CloseHandle(HANDLE handle);
}

namespace platform {

// RAII owner of a kernel handle.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  void reset(HANDLE h = nullptr) {
    if (h_) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};

// Whether any process has a named mutex of this name open, without opening
// it: a program that would end at once when it does can ask before doing
// anything else. The answer may be out of date as soon as it is given.
bool NamedMutexExists(const std::string& name);

// Scoped critical section.
class CriticalSectionLock {
 public:
  explicit CriticalSectionLock(CRITICAL_SECTION* cs) : cs_(cs) { EnterCriticalSection(cs_); }
  ~CriticalSectionLock() { LeaveCriticalSection(cs_); }
  CriticalSectionLock(const CriticalSectionLock&) = delete;
  CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

 private:
  CRITICAL_SECTION* cs_;
};

}  // namespace platform
