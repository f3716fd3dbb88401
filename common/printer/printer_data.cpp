// Printer-data values: reading with the grow-and-retry rule, writing, and
// deleting a stored value so the language monitor answers afresh.
#include "common/printer/printer.h"
#include "common/printer/printer_handle.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/procedures.h"
#include "platform/base/version.h"
#include "platform/spooler/spooler.h"

namespace {

constexpr std::size_t kFirstValueBuffer = 256;

BOOL FromCode(DWORD code) {
  if (code == ERROR_SUCCESS) return TRUE;
  return platform::Fail(code);
}

}  // namespace

const char* CPrinter::PrinterDataGet(const char* value_name, bool refresh) {
  if (!value_name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  orvane::ScopedPrinter printer;
  if (!printer.OpenA(name_.c_str(), refresh ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE))
    return nullptr;
  if (refresh) DeletePrinterData(printer.get(), value_name);

  // The last byte of the buffer is never offered, so the text can always be
  // terminated right after the data.
  BYTE* buffer = Scratch(kFirstValueBuffer);
  if (!buffer) return nullptr;
  DWORD type = 0;
  DWORD needed = 0;
  DWORD offered = static_cast<DWORD>(ScratchSize() - 1);
  DWORD code = GetPrinterDataA(printer.get(), value_name, &type, buffer, offered, &needed);
  if (code == ERROR_MORE_DATA) {
    if (needed == 0xFFFFFFFFu || !(buffer = Scratch(std::size_t{needed} + 1))) return nullptr;
    offered = static_cast<DWORD>(ScratchSize() - 1);
    code = GetPrinterDataA(printer.get(), value_name, &type, buffer, offered, &needed);
  }
  if (code != ERROR_SUCCESS || needed > offered) {
    SetLastError(code != ERROR_SUCCESS ? code : ERROR_INVALID_DATA);
    return nullptr;
  }
  buffer[needed] = 0;
  return reinterpret_cast<const char*>(buffer);
}

BOOL CPrinter::PrinterDataSet(const char* value_name, std::span<const BYTE> data) {
  if (!value_name || data.size() > 0xFFFFFFFFu) return platform::Fail(ERROR_INVALID_PARAMETER);
  orvane::ScopedPrinter printer;
  if (!printer.OpenA(name_.c_str(), PRINTER_ALL_ACCESS)) return FALSE;
  return FromCode(SetPrinterDataA(printer.get(), value_name, REG_BINARY, data.data(),
                                  static_cast<DWORD>(data.size())));
}

BOOL CPrinter::DeletePrinterData(HANDLE printer, const char* value_name) {
  if (!platform::CurrentVersion().nt_family) {
    // The old consumer family has no delete: an empty value reads as nothing.
    return FromCode(SetPrinterDataA(printer, value_name, REG_BINARY, nullptr, 0));
  }
  // Bound at call time from the spooler client that is already loaded into
  // the process, as the host binds it from its client library.
  using DeleteFn = DWORD (*)(HANDLE, const char*);
  void* symbol = platform::FindLoadedProcedure("DeletePrinterDataA");
  if (!symbol) return FALSE;
  auto delete_value = reinterpret_cast<DeleteFn>(symbol);
  return FromCode(delete_value(printer, value_name));
}
