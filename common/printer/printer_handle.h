// An open printer that closes itself. Every CPrinter operation opens the
// printer, works and closes it before returning; this keeps the close on
// every path.
#pragma once

#include "platform/spooler/spooler.h"

namespace orvane {

class ScopedPrinter {
 public:
  ScopedPrinter() = default;
  ~ScopedPrinter() { Close(); }
  ScopedPrinter(const ScopedPrinter&) = delete;
  ScopedPrinter& operator=(const ScopedPrinter&) = delete;

  // Opens by narrow name with no data type and no settings record in the
  // defaults. Fails as the spooler does.
  bool OpenA(const char* name, DWORD access) {
    Close();
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, access};
    return OpenPrinterA(name, &handle_, &defaults) != FALSE;
  }
  bool OpenW(const WCHAR* name, DWORD access) {
    Close();
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    return OpenPrinterW(name, &handle_, &defaults) != FALSE;
  }
  void Close() {
    if (handle_) ClosePrinter(handle_);
    handle_ = nullptr;
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace orvane
