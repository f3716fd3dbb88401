// The places hosts reach the model: a TCP port, a Unix socket, and a
// pseudo-terminal standing in for a usblp device node.
#pragma once

#include <string>

#include "platform/ports/unique_fd.h"

namespace sim {

using platform::ports::UniqueFd;

// Listens on HOST:PORT (port 0 picks a free one); where is the address
// actually bound, as HOST:PORT.
UniqueFd ListenTcp(const std::string& host_port, std::string& where, std::string& error);
// Listens on a Unix socket path. A stale socket left at the path is
// replaced; any other kind of file there is an error.
UniqueFd ListenUnix(const std::string& path, std::string& error);

struct Pty {
  UniqueFd master;
  UniqueFd slave;  // held open so the terminal outlives its clients
  std::string slave_path;
};
// Opens a raw pseudo-terminal and points the symbolic link at its device.
// An existing symbolic link at that path is replaced; any other file is an
// error.
bool OpenPty(const std::string& link, Pty& pty, std::string& error);

}  // namespace sim
