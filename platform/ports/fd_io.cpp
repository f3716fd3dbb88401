#include "platform/ports/fd_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/errors.h"

namespace platform::ports {
namespace {

// Waits for the descriptor; returns poll's revents, 0 on time-out, -1 on error.
int WaitFor(int fd, short events, int timeout_ms) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = ::poll(&p, 1, timeout_ms);
    if (n >= 0) return n == 0 ? 0 : p.revents;
    if (errno != EINTR) return -1;
  }
}

bool IsSocket(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// send() with MSG_NOSIGNAL on sockets so a dropped peer is an error code,
// never a SIGPIPE; plain write() elsewhere (ttys, device nodes).
ssize_t WriteOnce(int fd, bool socket, const std::uint8_t* p, std::size_t n) {
  return socket ? ::send(fd, p, n, MSG_NOSIGNAL) : ::write(fd, p, n);
}

}  // namespace

bool SetNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

IoResult ReadSome(int fd, std::span<std::uint8_t> buffer, int timeout_ms) {
  if (buffer.empty()) return {};
  int ready = WaitFor(fd, POLLIN, timeout_ms);
  if (ready < 0) return {0, ERROR_READ_FAULT};
  if (ready == 0) return {};
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n > 0) return {static_cast<std::size_t>(n), 0};
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {};
    // End of file or an error (EIO on a tty whose other side is gone).
    return {0, ERROR_READ_FAULT};
  }
}

IoResult WriteAll(int fd, std::span<const std::uint8_t> bytes, int timeout_ms) {
  const bool socket = IsSocket(fd);
  IoResult r;
  while (r.bytes < bytes.size()) {
    ssize_t n = WriteOnce(fd, socket, bytes.data() + r.bytes, bytes.size() - r.bytes);
    if (n > 0) {
      r.bytes += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int ready = WaitFor(fd, POLLOUT, timeout_ms);
      if (ready == 0) {
        r.error = ERROR_TIMEOUT;
        return r;
      }
      if (ready < 0 || (ready & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        r.error = ERROR_WRITE_FAULT;
        return r;
      }
      continue;
    }
    r.error = ERROR_WRITE_FAULT;
    return r;
  }
  return r;
}

}  // namespace platform::ports
