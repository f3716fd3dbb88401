// The monitor's entry points, in the shape the spooler calls them through the
// MONITOREX table. The library exports only InitializePrintMonitor; tests
// call these directly.
#pragma once

#include "platform/base/types.h"
#include "platform/ports/monitor.h"

namespace langmon {

// The size fields of the table handed out: seventeen slots, or the fourteen
// of systems older than version 5.
inline constexpr DWORD kMonitorExSize = 68;
inline constexpr DWORD kMonitorExSizeOld = 56;
inline constexpr DWORD kDocumentWaitMs = 5000;

MONITOREX* InitializePrintMonitor(WCHAR* registry_root);

BOOL OpenPortEx(WCHAR* port_name, WCHAR* printer_name, HANDLE* port, MONITOR* port_monitor);
BOOL ClosePort(HANDLE port);
BOOL StartDocPort(HANDLE port, WCHAR* printer_name, DWORD job_id, DWORD level, BYTE* doc_info);
BOOL EndDocPort(HANDLE port);
BOOL WritePort(HANDLE port, BYTE* buffer, DWORD size, DWORD* written);
BOOL ReadPort(HANDLE port, BYTE* buffer, DWORD size, DWORD* read);
BOOL GetPrinterDataFromPort(HANDLE port, DWORD control_code, WCHAR* value_name, WCHAR* in,
                            DWORD in_size, WCHAR* out, DWORD out_size, DWORD* returned);

}  // namespace langmon
