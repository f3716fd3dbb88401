/*
 * Gives the hooks port services over one port handle. Channel open and close go through the
 * monitor's own StartDocPort and EndDocPort, so the kInDocument flag and the mutex rules apply to
 * channels as well. Write, TimedRead and IsOneWay look the entry up with ValidPort and call the
 * port monitor directly, bypassing the hooks. StoreValue and QueueJobStates work on the open
 * document's printer handle from DocumentPrinter.
 */
#include "langmon/entry/port_calls.h"

#include "langmon/entry/entry_points.h"
#include "langmon/entry/port_list.h"
#include "langmon/services/spooler_access.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace langmon {

bool PortCalls::OpenChannel() {
  // A level-2 DOC_INFO with DI_CHANNEL and no printer makes StartDocPort take its channel path.
  DOC_INFO_2W info{nullptr, nullptr, nullptr, DI_CHANNEL, 0};
  // Because the channel goes through StartDocPort, it fails with ERROR_BUSY while a document holds
  // kInDocument.
  return StartDocPort(port_, nullptr, 0, 2, reinterpret_cast<BYTE*>(&info));
}

// A channel has no job record, so this only ends the port monitor's document, clears the flag and
// attempts the mutex release.
bool PortCalls::CloseChannel() { return EndDocPort(port_); }

bool PortCalls::Write(std::span<const std::uint8_t> bytes, std::size_t* written) {
  if (written) *written = 0;
  PortEntry* entry = ValidPort(port_);
  if (!entry || !written) return platform::Fail(ERROR_INVALID_PARAMETER);
  DWORD n = 0;
  // The port monitor's write takes a mutable buffer by its shape only.
  const BOOL ok = entry->port_monitor.pfnWritePort(entry->port_monitor_handle,
                                                   const_cast<std::uint8_t*>(bytes.data()),
                                                   static_cast<DWORD>(bytes.size()), &n);
  *written = n;
  return ok;
}

bool PortCalls::TimedRead(std::span<std::uint8_t> buffer, std::size_t* count,
                          std::uint32_t timeout_ms) {
  if (count) *count = 0;
  PortEntry* entry = ValidPort(port_);
  if (!entry || !count) return platform::Fail(ERROR_INVALID_PARAMETER);
  const auto size = static_cast<DWORD>(buffer.size());
  // Starts as ERROR_TIMEOUT, so a wait that only ever saw empty reads reports a timeout.
  DWORD error = ERROR_TIMEOUT;
  // The port monitor's read returns at once when nothing is there; the clock
  // repeats it until bytes arrive or the time is up.
  const bool got = platform::CurrentClock().WaitFor(
      [&] {
        DWORD n = 0;
        if (!entry->port_monitor.pfnReadPort(entry->port_monitor_handle, buffer.data(), size, &n)) {
          // The error of the last failed read is kept; a later empty read does not clear it.
          error = GetLastError();
          return false;
        }
        if (n == 0) return false;
        *count = n > size ? size : n;
        return true;
      },
      timeout_ms);
  if (!got) return platform::Fail(error == ERROR_SUCCESS ? ERROR_TIMEOUT : error);
  return true;
}

bool PortCalls::QueryDeviceId(std::span<std::uint8_t> buffer, std::size_t* count) {
  if (count) *count = 0;
  if (!count) return platform::Fail(ERROR_INVALID_PARAMETER);
  const auto size = static_cast<DWORD>(buffer.size());
  DWORD n = 0;
  // With a null value name the entry point forwards this request to the port monitor rather than
  // to the hooks.
  if (!GetPrinterDataFromPort(port_, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0,
                              reinterpret_cast<WCHAR*>(buffer.data()), size, &n)) {
    return false;
  }
  *count = n > size ? size : n;
  // A successful query that returns zero bytes fails with ERROR_INVALID_DATA.
  return *count > 0 || platform::Fail(ERROR_INVALID_DATA);
}

bool PortCalls::IsOneWay() {
  PortEntry* entry = ValidPort(port_);
  if (!entry || !entry->port_monitor.pfnGetPrinterDataFromPort) return false;
  platform::KeepLastError keep;
  std::uint8_t answer = 0;
  DWORD returned = 0;
  return entry->port_monitor.pfnGetPrinterDataFromPort(
             entry->port_monitor_handle, IOCTL_PORT_QUERY_ONE_WAY, nullptr, nullptr, 0,
             reinterpret_cast<WCHAR*>(&answer), sizeof answer, &returned) &&
         returned == 1 && answer == 1;
}

bool PortCalls::StoreValue(std::string_view name, std::span<const std::uint8_t> bytes) {
  return StorePrinterValue(DocumentPrinter(), name, bytes);
}

std::vector<std::uint32_t> PortCalls::QueueJobStates(std::uint32_t count) {
  return langmon::QueueJobStates(DocumentPrinter(), count);
}

HANDLE PortCalls::DocumentPrinter() {
  PortEntry* entry = ValidPort(port_);
  // Outside a document, and on a channel, there is no job record, so the answer is nullptr.
  if (!entry || !entry->job || !entry->job->Valid()) return nullptr;
  return entry->job->printer.get();
}

}  // namespace langmon
