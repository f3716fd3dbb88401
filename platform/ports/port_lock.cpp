#include "platform/ports/port_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "platform/base/errors.h"
#include "platform/base/paths.h"

namespace platform::ports {

PortLock PortLock::Acquire(const std::string& port_name, DWORD& error) {
  PortLock lock;
  const std::string dir = platform::RuntimeDirectory();
  if (dir.empty()) {
    error = ERROR_PATH_NOT_FOUND;
    return lock;
  }
  const std::string path = dir + "/port-" + platform::SafeFileName(port_name) + ".lock";
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) {
    error = ERROR_ACCESS_DENIED;
    return lock;
  }
  // flock locks belong to the open file description, so two opens in one
  // process exclude each other just as two processes do.
  int rc;
  do {
    rc = ::flock(fd.get(), LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    error = errno == EWOULDBLOCK ? ERROR_BUSY : ERROR_ACCESS_DENIED;
    return lock;
  }
  lock.fd_ = std::move(fd);
  return lock;
}

}  // namespace platform::ports
