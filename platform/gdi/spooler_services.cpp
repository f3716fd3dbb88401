// Engine services that a driver reaches the spooler through: printer data,
// driver information, forms and raw writes, plus the thread's last error.
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/gdi/ddi.h"
#include "platform/spooler/spooler.h"

// Forwarded unchanged to the spooler's call; the return value, the needed size and the last error
// all come from the spooler.
extern "C" DWORD EngGetPrinterData(HANDLE printer, WCHAR* value_name, DWORD* type, BYTE* data,
                                   DWORD size, DWORD* needed) {
  return GetPrinterDataW(printer, value_name, type, data, size, needed);
}

// Forwarded unchanged, including the environment and level.
extern "C" BOOL EngGetPrinterDriver(HANDLE printer, WCHAR* environment, DWORD level, BYTE* buffer,
                                    DWORD size, DWORD* needed) {
  return GetPrinterDriverW(printer, environment, level, buffer, size, needed);
}

// Forwarded unchanged; returned receives the spooler's count of forms.
extern "C" BOOL EngEnumForms(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed,
                             DWORD* returned) {
  return EnumFormsW(printer, level, buffer, size, needed, returned);
}

// Raw bytes go straight into the spooler's job, bypassing the drawing surface.
extern "C" BOOL EngWritePrinter(HANDLE printer, void* data, DWORD size, DWORD* written) {
  return WritePrinter(printer, data, size, written);
}

// Both act on the thread's last error, the same value that the engine's failures set and that
// callers of PrinterDC read.
extern "C" void EngSetLastError(ULONG code) { SetLastError(code); }
extern "C" ULONG EngGetLastError() { return GetLastError(); }
