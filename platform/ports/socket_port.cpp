// socket:HOST:PORT — raw TCP to the printer, both ways. Raw TCP carries no
// device id.
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/base/errors.h"
#include "platform/ports/fd_connection.h"
#include "platform/ports/ports.h"

namespace platform::ports {
namespace {

// Splits "host:port" at the last colon; "[v6]:port" loses its brackets.
bool SplitHostPort(std::string_view address, std::string& host, std::string& port) {
  // Splits at the last colon, so an IPv6 host keeps its own colons: "[::1]:9100" splits at index 5
  // into "::1" and "9100".
  const auto colon = address.rfind(':');
  // An empty host or an empty port is rejected.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == address.size()) return false;
  host.assign(address.substr(0, colon));
  port.assign(address.substr(colon + 1));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  // Digits only, since AI_NUMERICSERV below takes no service names.
  return port.find_first_not_of("0123456789") == std::string::npos;
}

// Connects without blocking longer than the write time-out.
UniqueFd ConnectOne(const addrinfo& ai) {
  UniqueFd fd(
      ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol));
  if (!fd) return {};
  if (::connect(fd.get(), ai.ai_addr, ai.ai_addrlen) == 0) return fd;
  // A non-blocking connect normally reports EINPROGRESS and finishes in the background.
  if (errno != EINPROGRESS) return {};
  pollfd p{fd.get(), POLLOUT, 0};
  int n;
  do {
    n = ::poll(&p, 1, kWriteTimeoutMs);
  } while (n < 0 && errno == EINTR);
  int err = 0;
  socklen_t len = sizeof err;
  // Writable only means the attempt has ended; SO_ERROR tells whether it succeeded. An n of 0 is
  // the 5000 ms time-out.
  if (n <= 0 || ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
    return {};
  }
  return fd;
}

}  // namespace

std::unique_ptr<Connection> ConnectSocket(std::string_view address, DWORD& error) {
  std::string host, port;
  if (!SplitHostPort(address, host, port)) {
    error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* list = nullptr;
  // An unknown host is reported as an invalid parameter, the same as a malformed address.
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0) {
    error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(list, &::freeaddrinfo);
  // Addresses are tried in order, and the first that connects wins; each may wait the full 5000
  // ms. The socket stays non-blocking, as ReadSome and WriteAll expect.
  for (const addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    if (UniqueFd fd = ConnectOne(*ai)) return std::make_unique<FdConnection>(std::move(fd));
  }
  error = ERROR_DEVICE_NOT_CONNECTED;
  return nullptr;
}

}  // namespace platform::ports
