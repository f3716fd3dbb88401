#include "printerapp/app_paths.h"

#include <filesystem>

#include "platform/base/paths.h"

namespace printerapp {

std::string AppDirectory() {
  const std::string dir = platform::StateDirectory() + "/printerapp";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
  return dir;
}

std::string StateFile() { return AppDirectory() + "/" + kProgramName + ".state"; }

// PAPPL's sub-commands find the server at "$SNAP_COMMON/<program>.sock" when
// that variable is set; the program points it at its own folder (main.cpp),
// so the socket lives with the rest of the state and each state directory
// has its own.
std::string SocketPath() { return AppDirectory() + "/" + kProgramName + ".sock"; }

}  // namespace printerapp
