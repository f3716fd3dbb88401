// The port services over the entry layer's port record: each call looks the
// handle up in the port list first, so a closed or foreign port fails
// cleanly, and a channel opens and closes through the entry points.
#pragma once

#include "langmon/services/port_services.h"
#include "platform/base/types.h"

namespace langmon {

class PortCalls final : public PortServices {
 public:
  explicit PortCalls(HANDLE port) : port_(port) {}

  bool OpenChannel() override;
  bool CloseChannel() override;
  bool Write(std::span<const std::uint8_t> bytes, std::size_t* written) override;
  bool TimedRead(std::span<std::uint8_t> buffer, std::size_t* count,
                 std::uint32_t timeout_ms) override;
  bool QueryDeviceId(std::span<std::uint8_t> buffer, std::size_t* count) override;
  bool IsOneWay() override;
  bool StoreValue(std::string_view name, std::span<const std::uint8_t> bytes) override;
  std::vector<std::uint32_t> QueueJobStates(std::uint32_t count) override;
  // The spooler handle of the open document's printer, or nullptr.
  HANDLE DocumentPrinter();

 private:
  HANDLE port_;
};

}  // namespace langmon
