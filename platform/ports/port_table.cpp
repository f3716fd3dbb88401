// The port monitor tables. All kinds share the same port record and entry
// points; only the connector that opens the connection differs, so each
// table's pfnOpenPort is the shared open bound to its kind's connector.
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/errors.h"
#include "platform/base/handle_table.h"
#include "platform/base/last_error.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/ports/connection.h"
#include "platform/ports/port_lock.h"
#include "platform/ports/ports.h"

namespace platform::ports {
namespace {

struct Port {
  std::string name;
  std::string address;
  Connector connect = nullptr;
  PortLock lock;
  std::mutex mu;  // one operation at a time on the connection
  std::unique_ptr<Connection> connection;
  // The document on the port, for the log; no printer before the first.
  std::string printer;
  DWORD job = 0;

  DWORD Reconnect() {
    connection.reset();
    DWORD error = ERROR_DEVICE_NOT_CONNECTED;
    connection = connect(address, error);
    return connection ? 0 : error;
  }
};

// Open ports by handle. A handle is only ever looked up here, never
// dereferenced on trust, so a stale or foreign handle is a clean error.
platform::HandleTable<Port>& Ports() {
  static platform::HandleTable<Port> table;
  return table;
}

std::shared_ptr<Port> Find(HANDLE h) { return Ports().Get(h); }

// A line in the log of the port's printer (the package's log before the
// first document), and the failure it tells of as the last error.
BOOL LogFailure(log::Level level, const Port& port, std::string_view what, DWORD error) {
  log::Write(level, port.printer, port.job,
             "port " + port.name + ": " + std::string(what) + ": " + ErrorText(error));
  return Fail(error);
}

// The address is everything after the first colon of the port name.
bool SplitPortName(const std::string& name, std::string& kind, std::string& address) {
  const auto colon = name.find(':');
  if (colon == std::string::npos) return false;
  kind = name.substr(0, colon);
  address = name.substr(colon + 1);
  return true;
}

BOOL OpenWith(Connector connect, WCHAR* port_name, HANDLE* handle) {
  if (handle == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *handle = nullptr;
  if (port_name == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  auto port = std::make_shared<Port>();
  port->name = ToUtf8(port_name);
  std::string kind;
  if (!SplitPortName(port->name, kind, port->address)) return Fail(ERROR_INVALID_PARAMETER);
  port->connect = connect;
  DWORD error = 0;
  port->lock = PortLock::Acquire(port->name, error);
  // A busy port is the normal wait of a second user; not worth a line.
  if (!port->lock.held()) return Fail(error);
  if (DWORD e = port->Reconnect(); e != 0)
    return LogFailure(log::Level::kWarning, *port, "cannot connect", e);
  log::Debug("", 0, "port " + port->name + ": open");
  *handle = Ports().Add(std::move(port));
  return TRUE;
}

template <Connector kConnect>
BOOL OpenPortOf(WCHAR* port_name, HANDLE* handle) {
  return OpenWith(kConnect, port_name, handle);
}

BOOL StartDocPort(HANDLE h, WCHAR* printer, DWORD job, DWORD level, BYTE* doc_info) {
  auto port = Find(h);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  std::lock_guard lock(port->mu);
  port->printer = printer ? ToUtf8(printer) : "";
  port->job = job;
  // A connection that dropped since the last document is opened afresh.
  if (!port->connection || !port->connection->Alive()) {
    log::Info(port->printer, job, "port " + port->name + ": connection lost; connecting again");
    if (DWORD e = port->Reconnect(); e != 0)
      return LogFailure(log::Level::kError, *port, "cannot connect", e);
  }
  port->connection->DocumentStarts(job);
  log::Debug(port->printer, job, "port " + port->name + ": document starts");
  // A channel is a conversation, not a document: it leaves the output alone.
  const DWORD error = IsChannelStart(level, doc_info) ? 0 : port->connection->StartDocument();
  if (error != 0) return LogFailure(log::Level::kError, *port, "cannot start the document", error);
  return TRUE;
}

// The open port of a read or write, with its arguments checked; null with
// the last error set otherwise.
std::shared_ptr<Port> TransferPort(HANDLE h, const BYTE* buffer, DWORD size, DWORD* count) {
  if (count != nullptr) *count = 0;
  auto port = Find(h);
  if (!port) {
    SetLastError(ERROR_INVALID_HANDLE);
  } else if (count == nullptr || (buffer == nullptr && size != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    port.reset();
  }
  return port;
}

BOOL WritePort(HANDLE h, BYTE* buffer, DWORD size, DWORD* written) {
  auto port = TransferPort(h, buffer, size, written);
  if (!port) return FALSE;
  std::lock_guard lock(port->mu);
  if (!port->connection || !port->connection->Alive())
    return LogFailure(log::Level::kError, *port, "write on a lost connection", ERROR_WRITE_FAULT);
  IoResult r = port->connection->Write(std::span<const std::uint8_t>(buffer, size));
  *written = static_cast<DWORD>(r.bytes);
  // Part of the data taken is a success; the caller writes the rest again.
  if (r.error != 0 && r.bytes == 0) return LogFailure(log::Level::kError, *port, "write", r.error);
  return TRUE;
}

BOOL ReadPort(HANDLE h, BYTE* buffer, DWORD size, DWORD* read) {
  auto port = TransferPort(h, buffer, size, read);
  if (!port) return FALSE;
  std::lock_guard lock(port->mu);
  if (!port->connection || !port->connection->Alive())
    return LogFailure(log::Level::kWarning, *port, "read on a lost connection", ERROR_READ_FAULT);
  IoResult r = port->connection->Read(std::span<std::uint8_t>(buffer, size));
  // A printer with nothing to say yet is the normal case of a read.
  if (r.error == ERROR_TIMEOUT) return Fail(r.error);
  if (r.error != 0) return LogFailure(log::Level::kWarning, *port, "read", r.error);
  *read = static_cast<DWORD>(r.bytes);
  return TRUE;
}

BOOL EndDocPort(HANDLE h) {
  auto port = Find(h);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  log::Debug(port->printer, port->job, "port " + port->name + ": document ends");
  return TRUE;
}

BOOL ClosePort(HANDLE h) {
  std::shared_ptr<Port> port = Ports().Remove(h);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  // Wait for an operation in flight; the record goes with the last user.
  std::lock_guard lock(port->mu);
  port->connection.reset();
  return TRUE;
}

BOOL GetPrinterDataFromPort(HANDLE h, DWORD control_code, WCHAR* value_name, WCHAR*, DWORD,
                            WCHAR* out, DWORD out_size, DWORD* returned) {
  if (returned != nullptr) *returned = 0;
  auto port = Find(h);
  if (!port) return Fail(ERROR_INVALID_HANDLE);
  const bool device_id = control_code == IOCTL_PAR_QUERY_DEVICE_ID;
  if ((!device_id && control_code != IOCTL_PORT_QUERY_ONE_WAY) ||
      (value_name != nullptr && *value_name != 0)) {
    return Fail(ERROR_NOT_SUPPORTED);
  }
  if (out == nullptr || returned == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(port->mu);
  if (!port->connection || !port->connection->Alive()) return Fail(ERROR_DEVICE_NOT_CONNECTED);
  if (!device_id) {
    if (out_size < 1) return Fail(ERROR_INSUFFICIENT_BUFFER);
    *reinterpret_cast<std::uint8_t*>(out) = port->connection->OneWay() ? 1 : 0;
    *returned = 1;
    return TRUE;
  }
  std::string id;
  if (DWORD e = port->connection->DeviceId(id); e != 0)
    return LogFailure(log::Level::kWarning, *port, "device id", e);
  // The id is byte text in a byte buffer, ended with a NUL when it fits.
  if (id.size() > out_size) {
    *returned = static_cast<DWORD>(id.size());
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  auto* bytes = reinterpret_cast<std::uint8_t*>(out);
  std::memcpy(bytes, id.data(), id.size());
  if (id.size() < out_size) bytes[id.size()] = 0;
  *returned = static_cast<DWORD>(id.size());
  return TRUE;
}

constexpr MONITOR TableFor(PFN_OpenPort open) {
  MONITOR m{};
  m.pfnOpenPort = open;
  m.pfnStartDocPort = StartDocPort;
  m.pfnWritePort = WritePort;
  m.pfnReadPort = ReadPort;
  m.pfnEndDocPort = EndDocPort;
  m.pfnClosePort = ClosePort;
  m.pfnGetPrinterDataFromPort = GetPrinterDataFromPort;
  return m;
}

constexpr MONITOR kUsb = TableFor(OpenPortOf<ConnectUsb>);
constexpr MONITOR kSocket = TableFor(OpenPortOf<ConnectSocket>);
constexpr MONITOR kFile = TableFor(OpenPortOf<ConnectFile>);
constexpr MONITOR kSim = TableFor(OpenPortOf<ConnectSim>);

}  // namespace

const MONITOR* MonitorForPort(const WCHAR* port_name) {
  if (port_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string kind, address;
  if (SplitPortName(ToUtf8(port_name), kind, address)) {
    if (kind == "usb") return &kUsb;
    if (kind == "socket") return &kSocket;
    if (kind == "file") return &kFile;
    if (kind == "sim") return &kSim;
  }
  SetLastError(ERROR_UNKNOWN_PORT);
  return nullptr;
}

}  // namespace platform::ports
