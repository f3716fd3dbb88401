// The one-connection-per-port rule across processes: an exclusive lock on a
// file in the run-time directory, named from the port name (which never
// becomes a path itself). The lock goes with the descriptor, so a process
// that dies frees its ports.
#pragma once

#include <string>

#include "platform/base/types.h"
#include "platform/ports/unique_fd.h"

namespace platform::ports {

class PortLock {
 public:
  // Takes the lock; on failure returns an empty lock and sets error
  // (ERROR_BUSY when somebody else holds it).
  static PortLock Acquire(const std::string& port_name, DWORD& error);
  bool held() const { return static_cast<bool>(fd_); }

 private:
  UniqueFd fd_;
};

}  // namespace platform::ports
