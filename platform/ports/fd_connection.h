// A connection over one file descriptor (usb device node, TCP socket): reads
// and writes go straight to the descriptor; a failed transfer marks it dead.
#pragma once

#include <string>

#include "platform/ports/connection.h"
#include "platform/ports/unique_fd.h"

namespace platform::ports {

class FdConnection : public Connection {
 public:
  explicit FdConnection(UniqueFd fd) : fd_(std::move(fd)) {}
  IoResult Write(std::span<const std::uint8_t> bytes) override;
  IoResult Read(std::span<std::uint8_t> buffer) override;
  DWORD DeviceId(std::string& id) override;
  bool Alive() const override { return alive_; }

 protected:
  int fd() const { return fd_.get(); }

 private:
  UniqueFd fd_;
  bool alive_ = true;
};

}  // namespace platform::ports
