/*
 * Keeps the spooler call table in force behind an atomic pointer. Spooler() returns the table set
 * by SetSpooler or, when none is set, a built-in table whose every call fails with
 * ERROR_NOT_SUPPORTED. ScopedPrinter owns one printer handle and closes it through that same
 * table.
 */
#include "langmon/services/spooler_calls.h"

#include <atomic>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace langmon {
namespace {

// Used whenever no table is set, so callers need no null check. The DWORD calls return the error
// code, and the BOOL calls set it as the last error.
class NoSpooler final : public SpoolerCalls {
 public:
  BOOL OpenPrinter(const WCHAR*, HANDLE* printer, DWORD) override {
    if (printer) *printer = nullptr;
    return platform::Fail(ERROR_NOT_SUPPORTED);
  }
  BOOL ClosePrinter(HANDLE) override { return platform::Fail(ERROR_NOT_SUPPORTED); }
  DWORD SetPrinterData(HANDLE, const WCHAR*, DWORD, const BYTE*, DWORD) override {
    return ERROR_NOT_SUPPORTED;
  }
  DWORD GetPrinterData(HANDLE, const WCHAR*, DWORD*, BYTE*, DWORD, DWORD*) override {
    return ERROR_NOT_SUPPORTED;
  }
  BOOL SetJob(HANDLE, DWORD, DWORD) override { return platform::Fail(ERROR_NOT_SUPPORTED); }
  BOOL EnumJobs(HANDLE, DWORD, DWORD, BYTE*, DWORD, DWORD*, DWORD*) override {
    return platform::Fail(ERROR_NOT_SUPPORTED);
  }
};

NoSpooler g_none;
std::atomic<SpoolerCalls*> g_calls{nullptr};

}  // namespace

SpoolerCalls& Spooler() {
  SpoolerCalls* calls = g_calls.load();
  return calls ? *calls : g_none;
}

void SetSpooler(SpoolerCalls* calls) { g_calls.store(calls); }

// Closes the held handle before taking the other's, and empties the source so that only one object
// ever closes the handle.
ScopedPrinter& ScopedPrinter::operator=(ScopedPrinter&& o) noexcept {
  if (this != &o) {
    Close();
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}

bool ScopedPrinter::Open(const WCHAR* name, DWORD access) {
  // Any held handle is closed first, so a failed open leaves the object empty.
  Close();
  HANDLE h = nullptr;
  // A call that succeeds but yields a null handle also counts as failure.
  if (!Spooler().OpenPrinter(name, &h, access) || !h) return false;
  h_ = h;
  return true;
}

void ScopedPrinter::Close() {
  if (!h_) return;
  // Closing must not disturb the error the caller is about to report.
  platform::KeepLastError keep;
  Spooler().ClosePrinter(h_);
  h_ = nullptr;
}

}  // namespace langmon
