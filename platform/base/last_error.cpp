/*
 * Keeps the last error per thread and supplies the host-style message texts. SetLastError and
 * GetLastError work on a thread_local value, so a failure on one thread never overwrites the code
 * another thread is about to read. ErrorText returns string literals with static storage, so a
 * caller may keep the pointer for the life of the process and never frees it.
 */
#include "platform/base/last_error.h"

#include "platform/base/errors.h"

namespace {
// Each thread starts at ERROR_SUCCESS, so GetLastError before any failure on that thread reads
// success.
thread_local DWORD t_last_error = ERROR_SUCCESS;
}

// extern "C" gives both functions unmangled names that C callers can link against.
extern "C" void SetLastError(DWORD code) { t_last_error = code; }
extern "C" DWORD GetLastError() { return t_last_error; }

namespace platform {

const char* ErrorText(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS: return "The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND: return "The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND: return "The system cannot find the path specified.";
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_INVALID_HANDLE: return "The handle is invalid.";
    // The two memory codes keep distinct texts here, though ErrorReason gives them one reason.
    case ERROR_NOT_ENOUGH_MEMORY:
      return "Not enough memory resources are available to process this command.";
    case ERROR_INVALID_DATA: return "The data is invalid.";
    case ERROR_OUTOFMEMORY:
      return "Not enough memory resources are available to complete this operation.";
    case ERROR_WRITE_FAULT: return "The system cannot write to the specified device.";
    case ERROR_READ_FAULT: return "The system cannot read from the specified device.";
    case ERROR_GEN_FAILURE: return "A device attached to the system is not functioning.";
    case ERROR_NOT_SUPPORTED: return "The request is not supported.";
    case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
    case ERROR_DISK_FULL: return "There is not enough space on the disk.";
    case ERROR_INSUFFICIENT_BUFFER: return "The data area passed to a system call is too small.";
    case ERROR_BAD_DRIVER_LEVEL: return "The system does not support the command requested.";
    case ERROR_BUSY: return "The requested resource is in use.";
    case ERROR_ALREADY_EXISTS: return "Cannot create a file when that file already exists.";
    case ERROR_MORE_DATA: return "More data is available.";
    case ERROR_NO_MORE_ITEMS: return "No more data is available.";
    case ERROR_CANCELLED: return "The operation was canceled by the user.";
    case ERROR_INVALID_PRINTER_NAME: return "The printer name is invalid.";
    case ERROR_PRINTER_ALREADY_EXISTS: return "The printer already exists.";
    case ERROR_UNKNOWN_PRINTER_DRIVER: return "The printer driver is unknown.";
    case ERROR_UNKNOWN_PORT: return "The specified port is unknown.";
    case ERROR_INVALID_LEVEL: return "The system call level is not correct.";
    case ERROR_TIMEOUT: return "This operation returned because the timeout period expired.";
    case ERROR_DEVICE_NOT_CONNECTED: return "The device is not connected.";
    // Every unlisted code shares this one text, so the code's number is lost; ErrorReason keeps
    // it.
    default: return "Unknown error.";
  }
}

}  // namespace platform
