// One open connection to a printer, the narrow boundary under every port
// monitor table. Each port kind supplies a connector that opens one.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/ports/fd_io.h"

namespace platform::ports {

class Connection {
 public:
  virtual ~Connection() = default;
  virtual IoResult Write(std::span<const std::uint8_t> bytes) = 0;
  // Waits at most kReadPollMs; nothing arrived is success with 0 bytes.
  virtual IoResult Read(std::span<std::uint8_t> buffer) = 0;
  // The IEEE 1284 device identification text; error ERROR_NOT_SUPPORTED
  // where the transport has none.
  virtual DWORD DeviceId(std::string& id) = 0;
  // A document of the job starts; transports that can name it to the
  // printer do.
  virtual void DocumentStarts(std::uint32_t /*job*/) {}
  // False once the peer is known to be gone; the port reconnects at the
  // next document start.
  virtual bool Alive() const = 0;
  // True where nothing ever comes back from the peer (a file): the language
  // monitor then passes jobs through without asking the printer anything.
  virtual bool OneWay() const { return false; }
  // A document begins on the connection (not a channel); 0 or an error code.
  virtual DWORD StartDocument() { return 0; }
};

// Opens a connection to the address (the port name after its first colon);
// null with the error code set on failure.
using Connector = std::unique_ptr<Connection> (*)(std::string_view address, DWORD& error);

std::unique_ptr<Connection> ConnectUsb(std::string_view address, DWORD& error);
std::unique_ptr<Connection> ConnectSocket(std::string_view address, DWORD& error);
std::unique_ptr<Connection> ConnectFile(std::string_view address, DWORD& error);
std::unique_ptr<Connection> ConnectSim(std::string_view address, DWORD& error);

}  // namespace platform::ports
