/*
 * Wraps the spooler and port-monitor calls that the port services need, each taking the entry
 * layer's port handle. The channel calls bracket a request with a document started in channel
 * mode. The write, read and one-way query go straight to the port monitor's function table of a
 * validated port entry, while the device identification goes through the spooler's printer-data
 * call. Failures report through the last error.
 */
#include "langmon/services/port_services.h"

#include "langmon/entry/entry_points.h"
#include "langmon/entry/port_list.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace langmon {

BOOL OpenChannel(HANDLE port) {
  // A level 2 document info with DI_CHANNEL opens a channel rather than a print document, and its
  // names stay null.
  DOC_INFO_2W info{nullptr, nullptr, nullptr, DI_CHANNEL, 0};
  return StartDocPort(port, nullptr, 0, 2, reinterpret_cast<BYTE*>(&info));
}

BOOL CloseChannel(HANDLE port) { return EndDocPort(port); }

BOOL PortWrite(HANDLE port, const std::uint8_t* bytes, DWORD count, DWORD* written) {
  // Clearing the count first means a caller never reads a stale count after a bad handle or a null
  // pointer.
  if (written) *written = 0;
  PortEntry* entry = ValidPort(port);
  if (!entry || !written) return platform::Fail(ERROR_INVALID_PARAMETER);
  // The port monitor's write takes a mutable buffer by its shape only.
  return entry->port_monitor.pfnWritePort(entry->port_monitor_handle,
                                          const_cast<std::uint8_t*>(bytes), count, written);
}

BOOL TimedRead(HANDLE port, std::uint8_t* buffer, DWORD size, DWORD* count, DWORD timeout_ms) {
  if (count) *count = 0;
  PortEntry* entry = ValidPort(port);
  if (!entry || !count) return platform::Fail(ERROR_INVALID_PARAMETER);
  // Starting at the time-out error means a wait that ends without any failing read reports
  // ERROR_TIMEOUT.
  DWORD error = ERROR_TIMEOUT;
  // The port monitor's read returns at once when nothing is there; the clock
  // repeats it until bytes arrive or the time is up.
  const bool got = platform::CurrentClock().WaitFor(
      [&] {
        DWORD n = 0;
        if (!entry->port_monitor.pfnReadPort(entry->port_monitor_handle, buffer, size, &n)) {
          // A failing read ends only this attempt, and the clock may try again. If time runs out,
          // the last failure's error is the one reported.
          error = GetLastError();
          return false;
        }
        if (n == 0) return false;
        *count = n > size ? size : n;
        return true;
      },
      timeout_ms);
  // A failure recorded as ERROR_SUCCESS still reports a time-out, so the caller always sees a
  // nonzero error.
  if (!got) return platform::Fail(error == ERROR_SUCCESS ? ERROR_TIMEOUT : error);
  return TRUE;
}

BOOL QueryDeviceId(HANDLE port, std::uint8_t* buffer, DWORD size, DWORD* count) {
  if (count) *count = 0;
  if (!count) return platform::Fail(ERROR_INVALID_PARAMETER);
  if (!GetPrinterDataFromPort(port, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0,
                              reinterpret_cast<WCHAR*>(buffer), size, count)) {
    return FALSE;
  }
  // This is the same clamp as in TimedRead. An empty answer counts as failure with
  // ERROR_INVALID_DATA.
  if (*count > size) *count = size;
  return *count > 0 ? TRUE : platform::Fail(ERROR_INVALID_DATA);
}

bool IsOneWay(HANDLE port) {
  PortEntry* entry = ValidPort(port);
  // A port monitor without the printer-data call counts as two-way.
  if (!entry || !entry->port_monitor.pfnGetPrinterDataFromPort) return false;
  // Whatever error the query sets is undone, so a caller's pending last error survives the check.
  KeepLastError keep;
  std::uint8_t answer = 0;
  DWORD returned = 0;
  // The port is one-way only when exactly one byte comes back and that byte is 1. Any failure or
  // any other answer means two-way.
  return entry->port_monitor.pfnGetPrinterDataFromPort(
             entry->port_monitor_handle, IOCTL_PORT_QUERY_ONE_WAY, nullptr, nullptr, 0,
             reinterpret_cast<WCHAR*>(&answer), sizeof answer, &returned) &&
         returned == 1 && answer == 1;
}

HANDLE PrinterHandle(HANDLE port) {
  PortEntry* entry = ValidPort(port);
  // Returns null when the port has no job or its job is no longer valid, so the store and queue
  // calls then have no printer.
  if (!entry || !entry->job || !entry->job->Valid()) return nullptr;
  return entry->job->printer.get();
}

}  // namespace langmon
