/*
 * Opens the endpoints that hosts connect to: a TCP listener, a Unix socket listener, and a
 * pseudo-terminal reached through a symlink. On failure each returns an empty descriptor or false
 * and fills in error. ClearPath removes a leftover entry at a socket or link path only when it has
 * the expected file type, so a file of any other kind is never unlinked.
 */
#include "sim/listeners.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/ports/fd_io.h"

namespace sim {
namespace {

// Removes what is at path if it is of the kind we may replace.
bool ClearPath(const std::string& path, mode_t replaceable, std::string& error) {
  // lstat looks at a symlink itself, not at its target.
  struct stat st {};
  // When nothing is there, or lstat fails, the path counts as free.
  if (::lstat(path.c_str(), &st) != 0) return true;
  if ((st.st_mode & S_IFMT) != replaceable || ::unlink(path.c_str()) != 0) {
    error = path + " exists and is not ours to replace";
    return false;
  }
  return true;
}

}  // namespace

UniqueFd ListenTcp(const std::string& host_port, std::string& where, std::string& error) {
  // Splits at the last colon, so "::1:9100" gives host "::1" and port "9100".
  const auto colon = host_port.rfind(':');
  if (colon == std::string::npos) {
    error = "--tcp needs HOST:PORT";
    return {};
  }
  const std::string host = host_port.substr(0, colon), port = host_port.substr(colon + 1);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  // AI_NUMERICSERV requires the port to be a number.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* list = nullptr;
  if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0 || list == nullptr) {
    error = "cannot resolve " + host_port;
    return {};
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(list, &::freeaddrinfo);
  // Only the first resolved address is used.
  UniqueFd fd(::socket(list->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  int one = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (!fd || ::bind(fd.get(), list->ai_addr, list->ai_addrlen) != 0 || ::listen(fd.get(), 4) != 0) {
    error = "cannot listen on " + host_port + ": " + std::strerror(errno);
    return {};
  }
  sockaddr_storage sa{};
  socklen_t len = sizeof sa;
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&sa), &len);
  char name[NI_MAXHOST], serv[NI_MAXSERV];
  ::getnameinfo(reinterpret_cast<sockaddr*>(&sa), len, name, sizeof name, serv, sizeof serv,
                NI_NUMERICHOST | NI_NUMERICSERV);
  where = std::string(name) + ":" + serv;
  return fd;
}

UniqueFd ListenUnix(const std::string& path, std::string& error) {
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  // An empty path is refused, as is one with no room for the terminating NUL.
  if (path.empty() || path.size() >= sizeof sa.sun_path) {
    error = "socket path too long: " + path;
    return {};
  }
  // A socket left from an earlier run is removed; anything else at the path is refused.
  if (!ClearPath(path, S_IFSOCK, error)) return {};
  std::memcpy(sa.sun_path, path.data(), path.size());
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
      ::listen(fd.get(), 4) != 0) {
    error = "cannot listen on " + path + ": " + std::strerror(errno);
    return {};
  }
  return fd;
}

bool OpenPty(const std::string& link, Pty& pty, std::string& error) {
  // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal.
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) {
    error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  const char* name = ::ptsname(master.get());
  if (name == nullptr) {
    error = "no pseudo-terminal name";
    return false;
  }
  pty.slave_path = name;
  // Held open in pty.slave, so the terminal and its raw settings stay in place while no host has
  // it open.
  UniqueFd slave(::open(pty.slave_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  termios t{};
  if (!slave || ::tcgetattr(slave.get(), &t) != 0) {
    error = "cannot open " + pty.slave_path;
    return false;
  }
  // Bytes pass untouched, as on a printer's USB endpoint.
  ::cfmakeraw(&t);
  ::tcsetattr(slave.get(), TCSANOW, &t);
  // Only an existing symlink is replaced; the new link points at the slave's path.
  if (!ClearPath(link, S_IFLNK, error)) return false;
  if (::symlink(pty.slave_path.c_str(), link.c_str()) != 0) {
    error = "cannot create " + link + ": " + std::strerror(errno);
    return false;
  }
  // Non-blocking, so a read on the master with nothing pending returns at once.
  platform::ports::SetNonBlocking(master.get());
  pty.master = std::move(master);
  pty.slave = std::move(slave);
  return true;
}

}  // namespace sim
