/*
 * Hands reads and writes to ReadSome and WriteAll with the port time-outs; a failed read or a
 * write fault marks the connection dead.
 */
#include "platform/ports/fd_connection.h"

#include "platform/base/errors.h"
#include "platform/ports/ports.h"

namespace platform::ports {

IoResult FdConnection::Write(std::span<const std::uint8_t> bytes) {
  IoResult r = WriteAll(fd_.get(), bytes, kWriteTimeoutMs);
  // A write time-out keeps the connection alive.
  if (r.error == ERROR_WRITE_FAULT) alive_ = false;
  return r;
}

IoResult FdConnection::Read(std::span<std::uint8_t> buffer) {
  IoResult r = ReadSome(fd_.get(), buffer, kReadPollMs);
  if (r.error != 0) alive_ = false;
  return r;
}

DWORD FdConnection::DeviceId(std::string&) { return ERROR_NOT_SUPPORTED; }

}  // namespace platform::ports
