// The spooler calls of the platform, for the library and for tests that run
// against the real spooler in a fresh state directory.
#pragma once

#include "langmon/services/spooler_calls.h"

namespace langmon {

class RealSpoolerCalls final : public SpoolerCalls {
 public:
  BOOL OpenPrinter(const WCHAR* name, HANDLE* printer, DWORD access) override;
  BOOL ClosePrinter(HANDLE printer) override;
  DWORD SetPrinterData(HANDLE printer, const WCHAR* name, DWORD type, const BYTE* data,
                       DWORD size) override;
  DWORD GetPrinterData(HANDLE printer, const WCHAR* name, DWORD* type, BYTE* data, DWORD size,
                       DWORD* needed) override;
  BOOL SetJob(HANDLE printer, DWORD job_id, DWORD command) override;
  BOOL EnumJobs(HANDLE printer, DWORD first, DWORD count, BYTE* buffer, DWORD size, DWORD* needed,
                DWORD* returned) override;
};

}  // namespace langmon
