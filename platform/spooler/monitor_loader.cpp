/*
 * Opens a session on a port through its port monitor, with a language monitor placed in front when
 * the port's record names one. Language monitor libraries are loaded once per path and kept in a
 * process-wide map. Port monitors come from the ports module unless a test hook replaces them.
 * PortSession::Open retries OpenOnce while the port reports busy, and the destructor closes the
 * handle through the table that opened it. One mutex guards both the map and the hook.
 */
#include "platform/spooler/monitor_loader.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/ports/ports.h"

namespace platform::spooler {

namespace {

// Between two tries of a busy port.
constexpr DWORD kBusyPollMs = 50;

// Guards both the loaded map in LanguageMonitor and g_port_hook.
std::mutex g_mu;
PortMonitorHook g_port_hook;

}  // namespace

// Returns a pointer into the table the library's initialiser gave back. It stays valid because the
// library is never unloaded. A failure caches nothing, so the next call tries again.
const MONITOR* LanguageMonitor(const MonitorRecord& monitor) {
  std::lock_guard<std::mutex> lock(g_mu);
  // A monitor keeps process-wide state (its port list), so each library is
  // loaded and initialised once and stays loaded.
  static std::map<std::string, MONITOREX*> loaded;
  if (auto it = loaded.find(monitor.library_path); it != loaded.end()) return &it->second->Monitor;
  void* library = ::dlopen(monitor.library_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto init =
      reinterpret_cast<PFN_InitializePrintMonitor>(::dlsym(library, "InitializePrintMonitor"));
  if (!init) {
    ::dlclose(library);
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  // The root string handed to the initialiser, built from the monitor's name.
  WString root = u"System\\CurrentControlSet\\Control\\Print\\Monitors\\" + ToWide(monitor.name);
  MONITOREX* table = init(root.data());
  if (!table) return nullptr;  // the monitor set the last error
  loaded[monitor.library_path] = table;
  return &table->Monitor;
}

const MONITOR* PortMonitor(const std::string& port_name) {
  WString wide = ToWide(port_name);
  {
    std::lock_guard<std::mutex> lock(g_mu);
    // The hook runs with g_mu held.
    if (g_port_hook) return g_port_hook(wide.c_str());
  }
  // The lock is released before the ports module is consulted.
  return platform::ports::MonitorForPort(wide.c_str());
}

void SetPortMonitorForTesting(PortMonitorHook hook) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_port_hook = std::move(hook);
}

std::optional<MonitorRecord> MonitorOfPort(const std::string& port_name) {
  auto port = FindPort(port_name);
  if (!port || port->monitor.empty()) return std::nullopt;
  return FindMonitor(port->monitor);
}

bool InVocabulary(const MonitorRecord& monitor, std::string_view value_name) {
  // Only the part of the value name before the first '/' is compared, without regard to case:
  // "Name/x" matches a vocabulary word "name".
  WString name = ToWide(value_name.substr(0, value_name.find('/')));
  for (const auto& word : monitor.vocabulary)
    if (WEqualsNoCase(name, ToWide(word))) return true;
  return false;
}

std::unique_ptr<PortSession> PortSession::Open(const std::string& printer_name,
                                               const std::string& port_name, DWORD busy_wait_ms) {
  // Unsigned tick subtraction still measures elapsed time across a wrap. A busy_wait_ms of 0 gives
  // a single try.
  const DWORD start = GetTickCount();
  for (;;) {
    auto session = OpenOnce(printer_name, port_name);
    // Any failure other than ERROR_BUSY returns at once, with its error left as the last error.
    if (session || GetLastError() != ERROR_BUSY || GetTickCount() - start >= busy_wait_ms)
      return session;
    Sleep(kBusyPollMs);
  }
}

std::unique_ptr<PortSession> PortSession::OpenOnce(const std::string& printer_name,
                                                   const std::string& port_name) {
  const MONITOR* port_monitor = PortMonitor(port_name);
  if (!port_monitor) return nullptr;
  auto session = std::make_unique<PortSession>();
  WString port = ToWide(port_name);
  if (auto monitor = MonitorOfPort(port_name)) {
    const MONITOR* table = LanguageMonitor(*monitor);
    if (!table) return nullptr;
    // The language monitor path needs OpenPortEx to open and ClosePort for the destructor.
    if (!table->pfnOpenPortEx || !table->pfnClosePort) {
      SetLastError(ERROR_INVALID_FUNCTION);
      return nullptr;
    }
    // Both tables are copied into the session. The copy of the port monitor is what OpenPortEx
    // receives, so the language monitor reaches the port through it.
    session->table_ = *table;
    session->port_monitor_ = *port_monitor;
    session->language_monitor_ = true;
    WString printer = ToWide(printer_name);
    if (!table->pfnOpenPortEx(port.data(), printer.data(), &session->handle_,
                              &session->port_monitor_))
      return nullptr;
  } else {
    // With no language monitor, the session opens and closes through the port monitor itself.
    session->table_ = *port_monitor;
    if (!port_monitor->pfnOpenPort || !port_monitor->pfnOpenPort(port.data(), &session->handle_))
      return nullptr;
  }
  return session;
}

PortSession::~PortSession() {
  if (handle_ && table_.pfnClosePort) table_.pfnClosePort(handle_);
}

}  // namespace platform::spooler
