// The port as the monitor's hooks and command objects use it: a channel for
// requests outside a document, one write, a timed read, the device
// identification, whether anything can come back, and the open document's
// printer. The entry layer implements it over its port record, so nothing
// below the entry layer knows the records or the port monitor's table. A
// failing call sets the last error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "langmon/services/spooler_calls.h"

namespace langmon {

class PortServices {
 public:
  virtual ~PortServices() = default;

  virtual bool OpenChannel() = 0;
  virtual bool CloseChannel() = 0;
  // One port-monitor write; a partial write is not retried.
  virtual bool Write(std::span<const std::uint8_t> bytes, std::size_t* written) = 0;
  // Reads until a read returns at least one byte or timeout_ms have passed
  // on the platform clock.
  virtual bool TimedRead(std::span<std::uint8_t> buffer, std::size_t* count,
                         std::uint32_t timeout_ms) = 0;
  // The IEEE 1284 device identification; succeeds only with a non-empty
  // answer.
  virtual bool QueryDeviceId(std::span<std::uint8_t> buffer, std::size_t* count) = 0;
  // True when the port monitor says nothing ever comes back from this port;
  // a port monitor that cannot tell is taken as two-way.
  virtual bool IsOneWay() = 0;
  // The open document's printer as the spooler calls take it (the one host
  // handle below the entry layer); nullptr without a document.
  virtual HANDLE DocumentPrinter() = 0;
};

}  // namespace langmon
