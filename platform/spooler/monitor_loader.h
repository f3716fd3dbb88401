// Reaching a printer's port the way the host spooler does: through the
// port's language monitor (loaded once per process with dlopen and
// InitializePrintMonitor) sitting on the port monitor of the port's kind.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"
#include "platform/ports/monitor.h"
#include "platform/spooler/admin.h"

namespace platform::spooler {

// The language monitor's table; null with the last error set when the
// library or its entry is missing or the entry refuses.
const MONITOR* LanguageMonitor(const MonitorRecord& monitor);

// The port monitor for a port name (platform::ports::MonitorForPort), or the
// one a test put in place.
const MONITOR* PortMonitor(const std::string& port_name);
using PortMonitorHook = std::function<const MONITOR*(const WCHAR* port_name)>;
// Test hook: replaces the port monitors of this process; empty restores them.
void SetPortMonitorForTesting(PortMonitorHook hook);

// The language monitor of a port, when it has one.
std::optional<MonitorRecord> MonitorOfPort(const std::string& port_name);
// Whether a value name (its part before the first "/", without case) is one
// the monitor answers.
bool InVocabulary(const MonitorRecord& monitor, std::string_view value_name);

// How long a job's open waits out a port another process holds. A status
// read holds it for one exchange chain (at most about ten seconds for the
// settings) and starts no new one once a job is queued, so a job waiting
// this long gets the port instead of failing a try.
inline constexpr DWORD kJobPortWaitMs = 15000;

// A printer's port, open through its language monitor (or straight on the
// port monitor when the port has none); closed on destruction.
class PortSession {
 public:
  // Null with the last error set when the port cannot be opened (ERROR_BUSY
  // while another process still has it after busy_wait_ms).
  static std::unique_ptr<PortSession> Open(const std::string& printer_name,
                                           const std::string& port_name, DWORD busy_wait_ms = 0);
  PortSession() = default;
  ~PortSession();
  PortSession(const PortSession&) = delete;
  PortSession& operator=(const PortSession&) = delete;

  const MONITOR& table() const { return table_; }
  HANDLE handle() const { return handle_; }
  bool has_language_monitor() const { return language_monitor_; }

 private:
  static std::unique_ptr<PortSession> OpenOnce(const std::string& printer_name,
                                               const std::string& port_name);

  MONITOR table_{};
  MONITOR port_monitor_{};  // the copy handed to the language monitor
  HANDLE handle_ = nullptr;
  bool language_monitor_ = false;
};

}  // namespace platform::spooler
