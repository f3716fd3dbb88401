/*
 * Implements the monitor's spooler entry points as a layer over a port monitor whose MONITOR table
 * is copied into each port at OpenPortEx. A port handle is the address of a PortEntry in the
 * global PortList, and every call except InitializePrintMonitor and OpenPortEx checks it through
 * ValidPort first. StartDocPort waits a bounded time for the entry's mutex, sets kInDocument,
 * opens the printer, forwards the start to the port monitor and then lets the hooks run; any
 * failure unwinds through AbandonStart. WritePort hands buffers to the hooks when they exist.
 * EndDocPort marks the job sent to the printer before ending the port monitor's document and
 * releasing the mutex.
 */
#include "langmon/entry/entry_points.h"

#include <memory>
#include <new>

#include "langmon/entry/port_calls.h"
#include "langmon/entry/port_list.h"
#include "langmon/monitor/port_hooks.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/version.h"
#include "platform/spooler/spooler.h"

namespace langmon {
namespace {

// Only the calls this monitor implements are filled in; InitializePrintMonitor rewrites the size
// field before handing the table out.
MONITOREX g_table = {
    kMonitorExSize,
    {
        nullptr,                  // pfnEnumPorts
        nullptr,                  // pfnOpenPort
        &OpenPortEx,              // pfnOpenPortEx
        &StartDocPort,            // pfnStartDocPort
        &WritePort,               // pfnWritePort
        &ReadPort,                // pfnReadPort
        &EndDocPort,              // pfnEndDocPort
        &ClosePort,               // pfnClosePort
        nullptr,                  // pfnAddPort
        nullptr,                  // pfnAddPortEx
        nullptr,                  // pfnConfigurePort
        nullptr,                  // pfnDeletePort
        &GetPrinterDataFromPort,  // pfnGetPrinterDataFromPort
        nullptr,                  // pfnSetPortTimeOuts
        nullptr,                  // pfnXcvOpenPort
        nullptr,                  // pfnXcvDataPort
        nullptr,                  // pfnXcvClosePort
    },
};

// Undoes a failed StartDocPort from step 4 on.
void AbandonStart(PortEntry& entry, bool acquired) {
  // Keeps the error of the step that failed, so the spooler still sees it after the cleanup calls
  // below.
  platform::KeepLastError keep;
  entry.job.reset();
  // Clears the flag StartDocPort set, so the port accepts the next document; the mutex is released
  // only when this thread got it.
  entry.flags.fetch_and(~kInDocument);
  if (acquired) ReleaseMutex(entry.mutex.get());
}

}  // namespace

MONITOREX* InitializePrintMonitor(WCHAR* registry_root) {
  if (!registry_root || registry_root[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Passing nullptr keeps any module stored at load and only makes sure the port list and its lock
  // exist.
  ModuleStart(nullptr);
  const DWORD major = GetVersion() & 0xFF;
  // The low byte of GetVersion is the major version: for example, 4 hands out the 56-byte table,
  // and 5 or later the 68-byte one.
  g_table.dwMonitorSize = major < 5 ? kMonitorExSizeOld : kMonitorExSize;
  return &g_table;
}

BOOL OpenPortEx(WCHAR* port_name, WCHAR* printer_name, HANDLE* port, MONITOR* pm) {
  // Cleared first so that every failing path leaves the caller's handle null.
  if (port) *port = nullptr;
  // Every call that is later forwarded without a check must be present; only
  // pfnGetPrinterDataFromPort may be missing, and GetPrinterDataFromPort tests for it itself.
  if (!port_name || !port_name[0] || !printer_name || !printer_name[0] || !port || !pm ||
      !pm->pfnOpenPort || !pm->pfnStartDocPort || !pm->pfnWritePort || !pm->pfnReadPort ||
      !pm->pfnEndDocPort || !pm->pfnClosePort) {
    return platform::Fail(ERROR_INVALID_PARAMETER);
  }
  PortList& list = PortList::Get();
  PortEntry* opened = nullptr;
  try {
    // The name check, the port monitor open and the push all happen under one hold of the list
    // lock, so a second open of the same name fails with ERROR_BUSY.
    platform::CriticalSectionLock lock(list.lock());
    if (list.FindByName(port_name)) return platform::Fail(ERROR_BUSY);
    auto entry = std::make_unique<PortEntry>();
    entry->port_name = port_name;
    entry->port_monitor = *pm;
    entry->mutex.reset(CreateMutexW(nullptr, FALSE, nullptr));
    // Returns FALSE with the error from CreateMutexW still set.
    if (!entry->mutex) return FALSE;
    if (!pm->pfnOpenPort(entry->port_name.data(), &entry->port_monitor_handle)) {
      platform::KeepLastError keep;
      entry.reset();
      return FALSE;
    }
    // The raw pointer outlives the move below because the list now owns the entry.
    opened = entry.get();
    list.PushFront(std::move(entry));
  } catch (const std::bad_alloc&) {
    return platform::Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  // Hooks are made outside the list lock; the entry is already linked, so the name stays taken
  // while they are built.
  opened->hooks = MakePortHooks();
  if (!opened->hooks) {
    std::unique_ptr<PortEntry> gone;
    {
      platform::CriticalSectionLock lock(list.lock());
      // gone owns the unlinked entry and frees it at the end of this block, after the close below
      // has used it.
      gone = list.Unlink(opened);
    }
    // The port monitor's port was opened; give it back before forgetting it.
    opened->port_monitor.pfnClosePort(opened->port_monitor_handle);
    return platform::Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  *port = opened;
  return TRUE;
}

BOOL ClosePort(HANDLE port) {
  PortEntry* entry = ValidPort(port);
  if (!entry) return platform::Fail(ERROR_INVALID_PARAMETER);
  PortList& list = PortList::Get();
  // The hooks go only once the port monitor has let the port go, so a port
  // whose close failed still works.
  if (!entry->port_monitor.pfnClosePort(entry->port_monitor_handle)) return FALSE;
  // Runs after the port monitor has closed its port and before the entry leaves the list.
  entry->hooks.reset();
  platform::CriticalSectionLock lock(list.lock());
  std::unique_ptr<PortEntry> owned = list.Unlink(entry);
  // Another thread may have unlinked the entry between ValidPort and taking the lock.
  if (!owned) return platform::Fail(ERROR_INVALID_PARAMETER);
  owned->mutex.reset();
  // A document still open on the port keeps its entry readable until the
  // process ends; its thread may still call EndDocPort.
  if (owned->flags.load() & kInDocument) list.KeepDetached(std::move(owned));
  // With no document open, owned frees the entry here, and any later call with this handle fails
  // in ValidPort.
  return TRUE;
}

BOOL StartDocPort(HANDLE port, WCHAR* printer_name, DWORD job_id, DWORD level, BYTE* doc_info) {
  PortEntry* entry = ValidPort(port);
  if (!entry) return platform::Fail(ERROR_INVALID_PARAMETER);
  // A channel start waits zero milliseconds for the mutex and gets no job record or hooks; a
  // document start waits up to kDocumentWaitMs (5000 ms).
  const bool channel = IsChannelStart(level, doc_info);
  const DWORD wait = WaitForSingleObject(entry->mutex.get(), channel ? 0 : kDocumentWaitMs);
  // WAIT_ABANDONED also gives ownership, and a timeout leaves acquired false while the start
  // continues anyway.
  const bool acquired = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  // The flag, not the mutex, refuses a second document or channel; the mutex
  // only bounds how long a document start waits for the one before.
  if (entry->flags.fetch_or(kInDocument) & kInDocument) {
    if (acquired) ReleaseMutex(entry->mutex.get());
    return platform::Fail(ERROR_BUSY);
  }
  if (!channel) {
    try {
      entry->job = std::make_unique<PortJob>();
      entry->job->job_id = job_id;
      if (printer_name) entry->job->printer_name = printer_name;
    } catch (const std::bad_alloc&) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      AbandonStart(*entry, acquired);
      return FALSE;
    }
    // The printer is opened with administer access so that stored values and job state can be
    // reached through it.
    if (!entry->job->printer.Open(entry->job->printer_name.c_str(), PRINTER_ACCESS_ADMINISTER)) {
      AbandonStart(*entry, acquired);
      return FALSE;
    }
  }
  if (!entry->port_monitor.pfnStartDocPort(entry->port_monitor_handle, printer_name, job_id, level,
                                           doc_info)) {
    AbandonStart(*entry, acquired);
    return FALSE;
  }
  // PortCalls keeps only the handle, so each of its calls checks the entry again.
  PortCalls calls(entry);
  // A document fails when there are no hooks or OnStartDoc refuses, and the port monitor's
  // document that was just started is ended again.
  if (!channel && !(entry->hooks && entry->hooks->OnStartDoc(calls))) {
    platform::KeepLastError keep;
    entry->job.reset();
    entry->port_monitor.pfnEndDocPort(entry->port_monitor_handle);
    AbandonStart(*entry, acquired);
    return FALSE;
  }
  return TRUE;
}

BOOL EndDocPort(HANDLE port) {
  PortEntry* entry = ValidPort(port);
  if (!entry) {
    // The port was closed under the document: its port monitor port and
    // hooks are gone, so only the document's own record is left to end.
    if (PortEntry* detached = DetachedPort(port)) {
      detached->job.reset();
      detached->flags.fetch_and(~kInDocument);
      return TRUE;
    }
    return platform::Fail(ERROR_INVALID_PARAMETER);
  }
  // Only a document with a valid job record reaches the hooks and SetJob; a channel end goes
  // straight to the port monitor.
  if (entry->job && entry->job->Valid()) {
    PortCalls calls(entry);
    // OnEndDoc runs while the job record and its printer handle still exist, so DocumentPrinter
    // still answers during it.
    if (entry->hooks) entry->hooks->OnEndDoc(calls);
    PortJob& job = *entry->job;
    if ((entry->flags.load() & kInDocument) && job.printer) {
      platform::KeepLastError keep;
      Spooler().SetJob(job.printer.get(), job.job_id, JOB_CONTROL_SENT_TO_PRINTER);
    }
    entry->job.reset();
  }
  // If the port monitor refuses, the flag and the mutex stay as they are, and the document remains
  // open on the port.
  if (!entry->port_monitor.pfnEndDocPort(entry->port_monitor_handle)) return FALSE;
  entry->flags.fetch_and(~kInDocument);
  // Fails harmlessly when this thread never got the mutex (the wait ran out).
  ReleaseMutex(entry->mutex.get());
  return TRUE;
}

BOOL WritePort(HANDLE port, BYTE* buffer, DWORD size, DWORD* written) {
  if (written) *written = 0;
  PortEntry* entry = ValidPort(port);
  // A null buffer is accepted only when size is zero.
  if (!entry || !written || (!buffer && size)) return platform::Fail(ERROR_INVALID_PARAMETER);
  if (entry->hooks) {
    PortCalls calls(entry);
    std::size_t consumed = 0;
    // *written receives what the hooks report as consumed, which may be less than size.
    entry->hooks->OnWrite(calls, std::span<std::uint8_t>(buffer, size), &consumed);
    *written = static_cast<DWORD>(consumed);
  } else {
    entry->port_monitor.pfnWritePort(entry->port_monitor_handle, buffer, size, written);
  }
  return TRUE;
}

BOOL ReadPort(HANDLE port, BYTE* buffer, DWORD size, DWORD* read) {
  PortEntry* entry = ValidPort(port);
  if (!entry) return platform::Fail(ERROR_INVALID_PARAMETER);
  return entry->port_monitor.pfnReadPort(entry->port_monitor_handle, buffer, size, read);
}

BOOL GetPrinterDataFromPort(HANDLE port, DWORD control_code, WCHAR* value_name, WCHAR* in,
                            DWORD in_size, WCHAR* out, DWORD out_size, DWORD* returned) {
  PortEntry* entry = ValidPort(port);
  if (!entry) return platform::Fail(ERROR_INVALID_PARAMETER);
  if (!entry->port_monitor.pfnGetPrinterDataFromPort) return platform::Fail(ERROR_NOT_SUPPORTED);
  // Control code 0 with a value name is answered by the hooks; every other request goes to the
  // port monitor unchanged.
  if (control_code == 0 && value_name) {
    PortCalls calls(entry);
    // out is treated as out_size raw bytes; a null out gives an empty span, so the hooks can still
    // report the size they need.
    std::span<std::uint8_t> answer(reinterpret_cast<std::uint8_t*>(out), out ? out_size : 0);
    std::uint32_t needed = 0;
    const bool ok = entry->hooks && entry->hooks->GetValue(calls, value_name, answer, &needed);
    // needed is passed back even when the lookup fails, so a caller can learn the size it needs.
    if (returned) *returned = needed;
    // Any failed lookup, including one on a port without hooks, is reported as
    // ERROR_INVALID_PARAMETER.
    return ok || platform::Fail(ERROR_INVALID_PARAMETER);
  }
  return entry->port_monitor.pfnGetPrinterDataFromPort(
      entry->port_monitor_handle, control_code, value_name, in, in_size, out, out_size, returned);
}

}  // namespace langmon
