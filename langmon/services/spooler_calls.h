// The spooler calls the monitor makes, behind one narrow interface so tests
// can record them and make them fail. The library installs the real calls
// when it loads; nothing else in the monitor names the spooler directly.
#pragma once

#include "platform/base/types.h"

namespace langmon {

class SpoolerCalls {
 public:
  virtual ~SpoolerCalls() = default;
  // access 0 opens with default access.
  virtual BOOL OpenPrinter(const WCHAR* name, HANDLE* printer, DWORD access) = 0;
  virtual BOOL ClosePrinter(HANDLE printer) = 0;
  // The printer-data calls return an error code, ERROR_SUCCESS on success.
  virtual DWORD SetPrinterData(HANDLE printer, const WCHAR* name, DWORD type, const BYTE* data,
                               DWORD size) = 0;
  virtual DWORD GetPrinterData(HANDLE printer, const WCHAR* name, DWORD* type, BYTE* data,
                               DWORD size, DWORD* needed) = 0;
  virtual BOOL SetJob(HANDLE printer, DWORD job_id, DWORD command) = 0;
  // Level 1 job records.
  virtual BOOL EnumJobs(HANDLE printer, DWORD first, DWORD count, BYTE* buffer, DWORD size,
                        DWORD* needed, DWORD* returned) = 0;
};

// The calls in force; until some are installed every call fails with
// ERROR_NOT_SUPPORTED.
SpoolerCalls& Spooler();
// Installs calls for the process (the library's start, or a test); nullptr
// restores the failing default. The caller keeps the object alive.
void SetSpooler(SpoolerCalls* calls);

// A printer handle from the spooler, closed on destruction.
class ScopedPrinter {
 public:
  ScopedPrinter() = default;
  ~ScopedPrinter() { Close(); }
  ScopedPrinter(ScopedPrinter&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  ScopedPrinter& operator=(ScopedPrinter&& o) noexcept;
  ScopedPrinter(const ScopedPrinter&) = delete;
  ScopedPrinter& operator=(const ScopedPrinter&) = delete;

  bool Open(const WCHAR* name, DWORD access);
  void Close();
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HANDLE h_ = nullptr;
};

}  // namespace langmon
