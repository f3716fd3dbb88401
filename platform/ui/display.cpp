/*
 * Decides whether dialogs could be shown, from environment variables and, for Wayland, a check
 * that the named socket exists.
 */
#include "platform/ui/display.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace platform::ui {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool IsSocket(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

bool HasDisplay() {
  std::string platform = Env("QT_QPA_PLATFORM");
  // rfind at position 0 is a prefix test.
  if (platform.rfind("offscreen", 0) == 0 || platform.rfind("minimal", 0) == 0) return true;
  if (!Env("DISPLAY").empty()) return true;
  std::string wayland = Env("WAYLAND_DISPLAY");
  if (wayland.empty()) return false;
  // An absolute WAYLAND_DISPLAY is the socket path itself; a bare name is looked up under
  // XDG_RUNTIME_DIR, and an unset runtime dir means no display.
  if (wayland.front() == '/') return IsSocket(wayland);
  std::string runtime = Env("XDG_RUNTIME_DIR");
  return !runtime.empty() && IsSocket(runtime + "/" + wayland);
}

}  // namespace platform::ui
