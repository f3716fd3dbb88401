// Engine services that a driver reaches the spooler through: printer data,
// driver information, forms and raw writes, plus the thread's last error.
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/gdi/ddi.h"
#include "platform/spooler/spooler.h"

// The spooler library may not be linked into every build yet; until it is,
// these calls fail cleanly instead of leaving the platform unlinkable.
#pragma weak GetPrinterDataW
#pragma weak GetPrinterDriverW
#pragma weak EnumFormsW
#pragma weak WritePrinter

namespace {
template <typename Fn>
bool Missing(Fn* fn) {
  if (fn) return false;
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return true;
}
}  // namespace

extern "C" DWORD EngGetPrinterData(HANDLE printer, WCHAR* value_name, DWORD* type, BYTE* data,
                                   DWORD size, DWORD* needed) {
  if (Missing(&GetPrinterDataW)) return ERROR_CALL_NOT_IMPLEMENTED;
  return GetPrinterDataW(printer, value_name, type, data, size, needed);
}

extern "C" BOOL EngGetPrinterDriver(HANDLE printer, WCHAR* environment, DWORD level,
                                    BYTE* buffer, DWORD size, DWORD* needed) {
  if (Missing(&GetPrinterDriverW)) return FALSE;
  return GetPrinterDriverW(printer, environment, level, buffer, size, needed);
}

extern "C" BOOL EngEnumForms(HANDLE printer, DWORD level, BYTE* buffer, DWORD size,
                             DWORD* needed, DWORD* returned) {
  if (Missing(&EnumFormsW)) return FALSE;
  return EnumFormsW(printer, level, buffer, size, needed, returned);
}

extern "C" BOOL EngWritePrinter(HANDLE printer, void* data, DWORD size, DWORD* written) {
  if (Missing(&WritePrinter)) return FALSE;
  return WritePrinter(printer, data, size, written);
}

extern "C" void EngSetLastError(ULONG code) { SetLastError(code); }
extern "C" ULONG EngGetLastError() { return GetLastError(); }
