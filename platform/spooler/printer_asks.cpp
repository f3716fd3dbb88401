// Questions put to the printer through its port's language monitor, and the
// rule that keeps them off a port a job needs: a status read costs the port
// for seconds, and a loop of them would otherwise keep a job from ever
// starting.
#include <memory>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/spooler/job_delivery.h"
#include "platform/spooler/monitor_loader.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/printer_values.h"
#include "platform/spooler/spooler.h"
#include "platform/store/database.h"

namespace platform::spooler {

using store::Db;
using store::Statement;

namespace {

// How long a read waits for a port another reader holds (one exchange
// chain: ten seconds at most, for the settings), and between two looks.
constexpr DWORD kReadPortWaitMs = 12000;
constexpr DWORD kBusyPollMs = 50;

// A port that only takes data (a file) says so when asked; the monitor
// would fail the request after its answer time-outs, saying only that.
bool OneWay(const PortSession& port) {
  BYTE answer = 0;
  DWORD returned = 0;
  return port.table().pfnGetPrinterDataFromPort(port.handle(), IOCTL_PORT_QUERY_ONE_WAY, nullptr,
                                                nullptr, 0, reinterpret_cast<WCHAR*>(&answer),
                                                sizeof answer, &returned) &&
         returned == 1 && answer == 1;
}

}  // namespace

std::optional<PortJobState> JobWantingPort(const std::string& port_name) {
  auto* db = Db();
  if (!db) return std::nullopt;
  // Queued as the despooler sees its queue: a paused job waits for nobody.
  Statement s(db->handle(),
              "SELECT jobs.id, jobs.printer, jobs.status FROM jobs JOIN printers "
              "ON printers.name = jobs.printer WHERE printers.port = ?1 COLLATE NOCASE "
              "AND jobs.queued = 1 AND (jobs.status & ?2) = 0 ORDER BY jobs.id LIMIT 1");
  if (!s.Bind(1, port_name).Bind(2, std::int64_t{JOB_STATUS_PAUSED}).Step()) return std::nullopt;
  const auto id = static_cast<DWORD>(s.Int(0));
  return PortJobState{id, s.Text(1), static_cast<DWORD>(s.Int(2)), JobStatusText(id)};
}

DWORD AskMonitor(const std::string& printer, const std::string& name, DWORD* type, BYTE* data,
                 DWORD size, DWORD* needed) {
  auto row = LoadPrinter(printer);
  if (!row) return GetLastError();
  auto monitor = MonitorOfPort(row->port);
  if (!monitor || !InVocabulary(*monitor, name)) return ERROR_FILE_NOT_FOUND;
  // Another reader's exchange is waited out; a job never is. Checked before
  // every try, so a reader gives the port up as soon as a job is queued and
  // the job waits for at most the read in progress.
  const DWORD start = GetTickCount();
  std::unique_ptr<PortSession> port;
  for (;;) {
    if (JobWantingPort(row->port)) return ERROR_BUSY;
    port = PortSession::Open(row->name, row->port);
    if (port) break;
    if (GetLastError() != ERROR_BUSY || GetTickCount() - start >= kReadPortWaitMs)
      return GetLastError();
    Sleep(kBusyPollMs);
  }
  if (!port->table().pfnGetPrinterDataFromPort || OneWay(*port)) return ERROR_NOT_SUPPORTED;
  WString wide = ToWide(name);
  DWORD returned = 0;
  // The monitor's output is bytes; its parameter type is a WCHAR pointer.
  if (!port->table().pfnGetPrinterDataFromPort(port->handle(), 0, wide.data(), nullptr, 0,
                                               reinterpret_cast<WCHAR*>(data), data ? size : 0,
                                               &returned))
    return GetLastError();
  if (type) *type = REG_BINARY;
  if (needed) *needed = returned;
  return data && size >= returned ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

PrinterAnswer AskPrinter(const std::string& printer, const std::string& name) {
  // Room for any answer at once: each try is an exchange with the printer.
  PrinterAnswer answer;
  answer.bytes.resize(16 * 1024);
  for (int tries = 0; tries < 2; ++tries) {
    DWORD needed = 0;
    answer.error = AskMonitor(printer, name, nullptr, answer.bytes.data(),
                              static_cast<DWORD>(answer.bytes.size()), &needed);
    if (answer.error == ERROR_SUCCESS) {
      answer.bytes.resize(needed);
      return answer;
    }
    if (answer.error != ERROR_MORE_DATA) break;
    answer.bytes.resize(needed);
  }
  answer.bytes.clear();
  return answer;
}

}  // namespace platform::spooler
