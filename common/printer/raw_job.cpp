// Raw jobs: a file or a buffer sent to the printer as one job of type "RAW"
// that the spooler passes through untouched.
#include <unistd.h>

#include <array>
#include <cerrno>

#include "common/printer/printer.h"
#include "common/printer/printer_handle.h"
#include "common/printer/raw_write.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/spooler/spooler.h"

template <typename Body>
BOOL CPrinter::WithRawJob(Body&& body) {
  orvane::ScopedPrinter printer;
  if (!printer.OpenA(name_.c_str(), PRINTER_ACCESS_USE)) return FALSE;
  char doc_name[] = "Support Services";
  char data_type[] = "RAW";
  DOC_INFO_1A doc{doc_name, nullptr, data_type};
  if (StartDocPrinterA(printer.get(), 1, reinterpret_cast<BYTE*>(&doc)) == 0) return FALSE;
  if (!StartPagePrinter(printer.get())) {
    DWORD error = GetLastError();
    EndDocPrinter(printer.get());
    return platform::Fail(error);
  }
  if (!body(printer.get())) {
    // A job cut short would reach the printer as a broken card stream, so it
    // is withdrawn rather than queued.
    DWORD error = GetLastError();
    AbortPrinter(printer.get());
    return platform::Fail(error ? error : ERROR_WRITE_FAULT);
  }
  if (!EndPagePrinter(printer.get())) {
    DWORD error = GetLastError();
    AbortPrinter(printer.get());
    return platform::Fail(error);
  }
  return EndDocPrinter(printer.get());
}

BOOL CPrinter::WriteBufferToPrinter(HANDLE printer, std::span<const BYTE> data) {
  SetLastError(ERROR_SUCCESS);
  if (!orvane::WriteAll(&WritePrinter, printer, data)) {
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

BOOL CPrinter::SendBufferToPrinter(std::span<const BYTE> data) {
  return WithRawJob([&](HANDLE printer) { return WriteBufferToPrinter(printer, data); });
}

BOOL CPrinter::SendFileToPrinter(int fd) {
  if (fd < 0) return platform::Fail(ERROR_INVALID_HANDLE);
  return WithRawJob([&](HANDLE printer) -> BOOL {
    if (::lseek(fd, 0, SEEK_SET) < 0) return platform::Fail(ERROR_READ_FAULT);
    std::array<BYTE, 1024> piece{};
    for (;;) {
      ssize_t got = ::read(fd, piece.data(), piece.size());
      if (got < 0 && errno == EINTR) continue;
      // A failed read would leave a truncated job that looks complete.
      if (got < 0) return platform::Fail(ERROR_READ_FAULT);
      if (got == 0) return TRUE;
      if (!WriteBufferToPrinter(
              printer, std::span<const BYTE>(piece.data(), static_cast<std::size_t>(got)))) {
        return FALSE;
      }
    }
  });
}
