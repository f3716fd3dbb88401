// The port-monitor function table a language monitor sits on, and the table a
// language monitor hands to the spooler. Slots are in the spooler's order;
// slots a monitor does not offer are null.
#pragma once

#include "platform/base/types.h"

struct MONITOR;

using PFN_EnumPorts = void*;  // not used by this package
using PFN_OpenPort = BOOL (*)(WCHAR* port_name, HANDLE* port);
using PFN_OpenPortEx = BOOL (*)(WCHAR* port_name, WCHAR* printer_name, HANDLE* port,
                                MONITOR* port_monitor);
using PFN_StartDocPort = BOOL (*)(HANDLE port, WCHAR* printer_name, DWORD job_id, DWORD level,
                                  BYTE* doc_info);
using PFN_WritePort = BOOL (*)(HANDLE port, BYTE* buffer, DWORD size, DWORD* written);
using PFN_ReadPort = BOOL (*)(HANDLE port, BYTE* buffer, DWORD size, DWORD* read);
using PFN_EndDocPort = BOOL (*)(HANDLE port);
using PFN_ClosePort = BOOL (*)(HANDLE port);
using PFN_GetPrinterDataFromPort = BOOL (*)(HANDLE port, DWORD control_code, WCHAR* value_name,
                                            WCHAR* in, DWORD in_size, WCHAR* out, DWORD out_size,
                                            DWORD* returned);

struct MONITOR {
  PFN_EnumPorts pfnEnumPorts;
  PFN_OpenPort pfnOpenPort;
  PFN_OpenPortEx pfnOpenPortEx;
  PFN_StartDocPort pfnStartDocPort;
  PFN_WritePort pfnWritePort;
  PFN_ReadPort pfnReadPort;
  PFN_EndDocPort pfnEndDocPort;
  PFN_ClosePort pfnClosePort;
  void* pfnAddPort;
  void* pfnAddPortEx;
  void* pfnConfigurePort;
  void* pfnDeletePort;
  PFN_GetPrinterDataFromPort pfnGetPrinterDataFromPort;
  void* pfnSetPortTimeOuts;
  void* pfnXcvOpenPort;
  void* pfnXcvDataPort;
  void* pfnXcvClosePort;
};

// The language monitor's table: the size field then the slots. The size field
// keeps the host's 32-bit values (68, or 56 on old systems) whatever the
// pointer width here.
struct MONITOREX {
  DWORD dwMonitorSize;
  MONITOR Monitor;
};

// Document information of StartDocPort level 2; dwMode DI_CHANNEL asks for a
// channel (a conversation with the printer outside any job).
struct DOC_INFO_2W {
  WCHAR* pDocName;
  WCHAR* pOutputFile;
  WCHAR* pDatatype;
  DWORD dwMode;
  DWORD JobId;
};
inline constexpr DWORD DI_CHANNEL = 1;

// Whether a StartDocPort call opens a channel rather than a document.
inline bool IsChannelStart(DWORD level, const BYTE* doc_info) {
  return level == 2 && doc_info != nullptr &&
         reinterpret_cast<const DOC_INFO_2W*>(doc_info)->dwMode == DI_CHANNEL;
}

// Device control code of GetPrinterDataFromPort: the printer's IEEE 1284
// device identification text.
inline constexpr DWORD IOCTL_PAR_QUERY_DEVICE_ID = 0x16000C;

// Our own device control code (a vendor code, outside the host's range): the
// port monitor answers one byte, 1 when the port carries data to the printer
// only and nothing ever comes back (a file), 0 when the printer can answer.
// A port monitor that does not know the code is taken as two-way.
inline constexpr DWORD IOCTL_PORT_QUERY_ONE_WAY = 0x80002000;

// The entry point a language monitor library exports.
using PFN_InitializePrintMonitor = MONITOREX* (*)(WCHAR* registry_root);
