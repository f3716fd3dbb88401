// One connection of a host to the model: raw bytes (TCP, pseudo-terminal)
// or the framed protocol of the sim port (Unix socket).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/ports/sim_frame.h"
#include "platform/ports/unique_fd.h"

namespace sim {

class Link {
 public:
  enum class Kind { kRaw, kFramed };
  Link(platform::ports::UniqueFd fd, Kind kind, std::string name)
      : fd_(std::move(fd)), kind_(kind), name_(std::move(name)) {}

  // What Pump found: printer data, and whether a device id was asked for.
  struct Input {
    std::vector<std::uint8_t> data;
    bool device_id_query = false;
    // Job frames: the offset in data where the job's bytes begin, and its id.
    std::vector<std::pair<std::size_t, std::uint32_t>> jobs;
    bool closed = false;  // the peer went away or broke the framing
  };
  Input Pump();
  bool Send(std::span<const std::uint8_t> bytes);
  bool SendDeviceId(const std::string& id);

  int fd() const { return fd_.get(); }
  const std::string& name() const { return name_; }

 private:
  platform::ports::UniqueFd fd_;
  Kind kind_;
  std::string name_;
  platform::ports::FrameDecoder decoder_;
};

}  // namespace sim
