// The port as the monitor's hooks and command objects use it: a channel for
// requests outside a document, one write, a timed read, the device
// identification, whether anything can come back, and the stored values and
// queue of the open document's printer. The entry layer implements it over its port record, so
// nothing below the entry layer knows the records or the port monitor's table. A failing call sets
// the last error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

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
  // Stores a value of the open document's printer; false without a
  // document or when the spooler refuses.
  virtual bool StoreValue(std::string_view name, std::span<const std::uint8_t> bytes) = 0;
  // The status words of the first count jobs of the document printer's
  // queue; empty without a document or when the queue cannot be read.
  virtual std::vector<std::uint32_t> QueueJobStates(std::uint32_t count) = 0;
};

}  // namespace langmon
