/*
 * Turns an error code into a short lowercase reason worded like a Linux message, for command-line
 * output. Codes a user would not tell apart share one reason, such as the two missing-path codes,
 * the two memory codes and the two exists codes.
 */
#include "platform/base/error_reason.h"

#include "platform/base/errors.h"

namespace platform {

std::string ErrorReason(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "no such file or directory";
    case ERROR_ACCESS_DENIED: return "permission denied";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "out of memory";
    case ERROR_DISK_FULL: return "no space left on device";
    case ERROR_WRITE_FAULT: return "write error";
    case ERROR_READ_FAULT: return "read error";
    case ERROR_INVALID_DATA: return "the data is not valid";
    case ERROR_INVALID_PARAMETER: return "invalid argument";
    case ERROR_NOT_SUPPORTED: return "not supported";
    case ERROR_BUSY: return "in use by another job or program";
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return "it exists already";
    case ERROR_INVALID_PRINTER_NAME: return "no such printer";
    case ERROR_PRINTER_ALREADY_EXISTS: return "a printer of that name exists";
    case ERROR_UNKNOWN_PRINTER_DRIVER: return "the driver is not installed";
    case ERROR_UNKNOWN_PORT: return "no such port";
    case ERROR_TIMEOUT: return "the printer did not answer in time";
    case ERROR_DEVICE_NOT_CONNECTED: return "the printer is not connected";
    case ERROR_CANCELLED: return "cancelled";
    // Any unlisted code keeps its number, so code 1234 reads "error 1234"; unlike ErrorText, the
    // result is a new string each call.
    default: return "error " + std::to_string(code);
  }
}

}  // namespace platform
