// The print spooler's client calls, in the shape the package's components
// expect: handles checked on every call, success as non-zero with the last
// error set on failure, size queries that report the bytes needed. Variable
// data of returned records (texts, settings records) is packed into the
// caller's buffer behind the fixed records, and the record's pointers point
// there.
//
// Printer-data calls return an error code instead (ERROR_SUCCESS on success),
// as the host's do.
#pragma once

#include "platform/base/devmode.h"
#include "platform/base/types.h"
#include "platform/store/values.h"  // printer-data value types (REG_SZ, ...)

// ---- access rights and flags ------------------------------------------------

inline constexpr DWORD PRINTER_ACCESS_ADMINISTER = 0x00000004;
inline constexpr DWORD PRINTER_ACCESS_USE = 0x00000008;
inline constexpr DWORD PRINTER_ALL_ACCESS = 0x000F000C;

inline constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;

inline constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
inline constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
inline constexpr DWORD PRINTER_ATTRIBUTE_ENABLE_BIDI = 0x00000800;

// Job status bits (JOB_INFO_1::Status).
inline constexpr DWORD JOB_STATUS_PAUSED = 0x00000001;
inline constexpr DWORD JOB_STATUS_ERROR = 0x00000002;
inline constexpr DWORD JOB_STATUS_DELETING = 0x00000004;
inline constexpr DWORD JOB_STATUS_SPOOLING = 0x00000008;
inline constexpr DWORD JOB_STATUS_PRINTING = 0x00000010;
inline constexpr DWORD JOB_STATUS_OFFLINE = 0x00000020;
inline constexpr DWORD JOB_STATUS_PRINTED = 0x00000080;
inline constexpr DWORD JOB_STATUS_DELETED = 0x00000100;
inline constexpr DWORD JOB_STATUS_COMPLETE = 0x00001000;

// SetJob commands.
inline constexpr DWORD JOB_CONTROL_PAUSE = 1;
inline constexpr DWORD JOB_CONTROL_RESUME = 2;
inline constexpr DWORD JOB_CONTROL_CANCEL = 3;
inline constexpr DWORD JOB_CONTROL_RESTART = 4;
inline constexpr DWORD JOB_CONTROL_DELETE = 5;
inline constexpr DWORD JOB_CONTROL_SENT_TO_PRINTER = 6;

// DocumentProperties modes and answers.
inline constexpr DWORD DM_OUT_BUFFER = 2;
inline constexpr DWORD DM_IN_PROMPT = 4;
inline constexpr DWORD DM_IN_BUFFER = 8;
inline constexpr LONG IDOK = 1;
inline constexpr LONG IDCANCEL = 2;

// Deleting a driver that a printer still uses.
inline constexpr DWORD ERROR_PRINTER_DRIVER_IN_USE = 3001;
// A job call without an open document, and a write to a deleted job.
inline constexpr DWORD ERROR_SPL_NO_STARTDOC = 3004;
inline constexpr DWORD ERROR_PRINT_CANCELLED = 63;

// ---- records ---------------------------------------------------------------

struct PRINTER_DEFAULTSW {
  WCHAR* pDatatype;
  DEVMODEW* pDevMode;
  DWORD DesiredAccess;
};
struct PRINTER_DEFAULTSA {
  char* pDatatype;
  DEVMODEA* pDevMode;
  DWORD DesiredAccess;
};

struct PRINTER_INFO_2W {
  WCHAR* pServerName;
  WCHAR* pPrinterName;
  WCHAR* pShareName;
  WCHAR* pPortName;
  WCHAR* pDriverName;
  WCHAR* pComment;
  WCHAR* pLocation;
  DEVMODEW* pDevMode;  // the printer's default settings record, or null
  WCHAR* pSepFile;
  WCHAR* pPrintProcessor;
  WCHAR* pDatatype;
  WCHAR* pParameters;
  void* pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};
struct PRINTER_INFO_2A {
  char* pServerName;
  char* pPrinterName;
  char* pShareName;
  char* pPortName;
  char* pDriverName;
  char* pComment;
  char* pLocation;
  DEVMODEA* pDevMode;
  char* pSepFile;
  char* pPrintProcessor;
  char* pDatatype;
  char* pParameters;
  void* pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};

struct PRINTER_INFO_5W {
  WCHAR* pPrinterName;
  WCHAR* pPortName;
  DWORD Attributes;
  DWORD DeviceNotSelectedTimeout;
  DWORD TransmissionRetryTimeout;
};
struct PRINTER_INFO_5A {
  char* pPrinterName;
  char* pPortName;
  DWORD Attributes;
  DWORD DeviceNotSelectedTimeout;
  DWORD TransmissionRetryTimeout;
};

struct PRINTER_INFO_8W {
  DEVMODEW* pDevMode;  // the global settings record, or null
};
struct PRINTER_INFO_8A {
  DEVMODEA* pDevMode;
};

struct DRIVER_INFO_2W {
  DWORD cVersion;
  WCHAR* pName;
  WCHAR* pEnvironment;
  WCHAR* pDriverPath;  // rendering driver library
  WCHAR* pDataFile;
  WCHAR* pConfigFile;  // user-interface module
};
struct DRIVER_INFO_2A {
  DWORD cVersion;
  char* pName;
  char* pEnvironment;
  char* pDriverPath;
  char* pDataFile;
  char* pConfigFile;
};

struct DRIVER_INFO_3W {
  DWORD cVersion;
  WCHAR* pName;
  WCHAR* pEnvironment;
  WCHAR* pDriverPath;
  WCHAR* pDataFile;
  WCHAR* pConfigFile;
  WCHAR* pHelpFile;
  WCHAR* pDependentFiles;
  WCHAR* pMonitorName;  // language monitor name
  WCHAR* pDefaultDataType;
};
struct DRIVER_INFO_3A {
  DWORD cVersion;
  char* pName;
  char* pEnvironment;
  char* pDriverPath;
  char* pDataFile;
  char* pConfigFile;
  char* pHelpFile;
  char* pDependentFiles;
  char* pMonitorName;
  char* pDefaultDataType;
};

struct SIZEL {
  LONG cx;
  LONG cy;
};
struct RECTL {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

// Sizes in micrometres.
struct FORM_INFO_1W {
  DWORD Flags;
  WCHAR* pName;
  SIZEL Size;
  RECTL ImageableArea;
};
inline constexpr DWORD FORM_USER = 0;
inline constexpr DWORD FORM_BUILTIN = 1;
inline constexpr DWORD FORM_PRINTER = 2;

struct DOC_INFO_1W {
  WCHAR* pDocName;
  WCHAR* pOutputFile;  // print to this file instead of the printer's port
  WCHAR* pDatatype;
};
struct DOC_INFO_1A {
  char* pDocName;
  char* pOutputFile;
  char* pDatatype;
};

struct SYSTEMTIME {
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

struct JOB_INFO_1W {
  DWORD JobId;
  WCHAR* pPrinterName;
  WCHAR* pMachineName;
  WCHAR* pUserName;
  WCHAR* pDocument;
  WCHAR* pDatatype;
  WCHAR* pStatus;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
};

// ---- calls -------------------------------------------------------------------

extern "C" {

BOOL OpenPrinterW(const WCHAR* printer_name, HANDLE* printer, PRINTER_DEFAULTSW* defaults);
BOOL OpenPrinterA(const char* printer_name, HANDLE* printer, PRINTER_DEFAULTSA* defaults);
BOOL ClosePrinter(HANDLE printer);

// Level 2 only. The driver and the port must exist. Returns an open handle
// with all access, or null.
HANDLE AddPrinterW(const WCHAR* server, DWORD level, BYTE* info);
BOOL DeletePrinter(HANDLE printer);

// Levels 2 and 5 (and 4: name and attributes only as level 5's first fields).
BOOL EnumPrintersW(DWORD flags, const WCHAR* name, DWORD level, BYTE* buffer, DWORD size,
                   DWORD* needed, DWORD* returned);
BOOL EnumPrintersA(DWORD flags, const char* name, DWORD level, BYTE* buffer, DWORD size,
                   DWORD* needed, DWORD* returned);

// Levels 2, 5 and 8.
BOOL GetPrinterW(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed);
BOOL GetPrinterA(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed);
// Level 2 stores the printer's properties and default settings record;
// level 8 the global settings record. Needs administer access.
BOOL SetPrinterW(HANDLE printer, DWORD level, BYTE* info, DWORD command);
BOOL SetPrinterA(HANDLE printer, DWORD level, BYTE* info, DWORD command);

// Level 3 only.
BOOL AddPrinterDriverW(const WCHAR* server, DWORD level, BYTE* info);
BOOL DeletePrinterDriverW(const WCHAR* server, const WCHAR* environment, const WCHAR* name);
// Levels 2 and 3.
BOOL GetPrinterDriverW(HANDLE printer, const WCHAR* environment, DWORD level, BYTE* buffer,
                       DWORD size, DWORD* needed);
BOOL GetPrinterDriverA(HANDLE printer, const char* environment, DWORD level, BYTE* buffer,
                       DWORD size, DWORD* needed);

// Level 1: the system's forms.
BOOL EnumFormsW(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed,
                DWORD* returned);

// Printer data. Return ERROR_SUCCESS or the error. A read into a buffer that
// is too small returns ERROR_MORE_DATA with *needed set; a size query passes
// a null buffer and size 0. A stored value answers first; a name of the
// language monitor's vocabulary is then asked of the monitor on the
// printer's port; anything else is ERROR_FILE_NOT_FOUND.
DWORD GetPrinterDataW(HANDLE printer, const WCHAR* value_name, DWORD* type, BYTE* data, DWORD size,
                      DWORD* needed);
DWORD GetPrinterDataA(HANDLE printer, const char* value_name, DWORD* type, BYTE* data, DWORD size,
                      DWORD* needed);
DWORD SetPrinterDataW(HANDLE printer, const WCHAR* value_name, DWORD type, const BYTE* data,
                      DWORD size);
DWORD SetPrinterDataA(HANDLE printer, const char* value_name, DWORD type, const BYTE* data,
                      DWORD size);
DWORD DeletePrinterDataW(HANDLE printer, const WCHAR* value_name);
DWORD DeletePrinterDataA(HANDLE printer, const char* value_name);

// Jobs. StartDocPrinter returns the job id, 0 on failure.
DWORD StartDocPrinterW(HANDLE printer, DWORD level, BYTE* doc_info);
DWORD StartDocPrinterA(HANDLE printer, DWORD level, BYTE* doc_info);
BOOL StartPagePrinter(HANDLE printer);
BOOL WritePrinter(HANDLE printer, const void* data, DWORD size, DWORD* written);
BOOL EndPagePrinter(HANDLE printer);
BOOL EndDocPrinter(HANDLE printer);
BOOL AbortPrinter(HANDLE printer);
// Level 1.
BOOL EnumJobsW(HANDLE printer, DWORD first_job, DWORD count, DWORD level, BYTE* buffer, DWORD size,
               DWORD* needed, DWORD* returned);
BOOL SetJobW(HANDLE printer, DWORD job_id, DWORD level, BYTE* info, DWORD command);

// Asks the driver's user-interface module for settings records. With mode 0
// returns the size of the driver's record; otherwise IDOK, IDCANCEL, or a
// negative value on failure.
LONG DocumentPropertiesW(void* window, HANDLE printer, const WCHAR* device_name, DEVMODEW* out,
                         const DEVMODEW* in, DWORD mode);
LONG DocumentPropertiesA(void* window, HANDLE printer, const char* device_name, DEVMODEA* out,
                         const DEVMODEA* in, DWORD mode);

// The default printer: the name, or FALSE with ERROR_FILE_NOT_FOUND when
// there is none. size is in characters, *needed set on ERROR_INSUFFICIENT_BUFFER.
BOOL GetDefaultPrinterW(WCHAR* buffer, DWORD* size);
BOOL SetDefaultPrinterW(const WCHAR* printer_name);

}  // extern "C"
