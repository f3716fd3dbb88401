// The real spooler calls, installed when the library loads.
#include "langmon/entry/real_spooler_calls.h"

#include "platform/spooler/spooler.h"

namespace langmon {

BOOL RealSpoolerCalls::OpenPrinter(const WCHAR* name, HANDLE* printer, DWORD access) {
  // An access of zero opens the printer with no defaults; any other value asks for that access.
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
  return OpenPrinterW(name, printer, access ? &defaults : nullptr);
}

BOOL RealSpoolerCalls::ClosePrinter(HANDLE printer) { return ::ClosePrinter(printer); }

DWORD RealSpoolerCalls::SetPrinterData(HANDLE printer, const WCHAR* name, DWORD type,
                                       const BYTE* data, DWORD size) {
  // Returns a Win32 error code, not a BOOL.
  return SetPrinterDataW(printer, name, type, data, size);
}

DWORD RealSpoolerCalls::GetPrinterData(HANDLE printer, const WCHAR* name, DWORD* type, BYTE* data,
                                       DWORD size, DWORD* needed) {
  return GetPrinterDataW(printer, name, type, data, size, needed);
}

BOOL RealSpoolerCalls::SetJob(HANDLE printer, DWORD job_id, DWORD command) {
  // Level 0 with no job info applies only the command.
  return SetJobW(printer, job_id, 0, nullptr, command);
}

BOOL RealSpoolerCalls::EnumJobs(HANDLE printer, DWORD first, DWORD count, BYTE* buffer, DWORD size,
                                DWORD* needed, DWORD* returned) {
  // Asks for level-1 job records.
  return EnumJobsW(printer, first, count, 1, buffer, size, needed, returned);
}

}  // namespace langmon
