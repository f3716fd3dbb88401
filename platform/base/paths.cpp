#include "platform/base/paths.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

std::string StateDirectory() {
  if (const char* home = std::getenv("ORVANE_HOME"); home && *home) return home;
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg)
    return std::string(xdg) + "/orvane";
  const char* user_home = std::getenv("HOME");
  return std::string(user_home && *user_home ? user_home : "/tmp") + "/.local/state/orvane";
}

bool MakeDirectories(const std::string& path) {
  // What the package keeps (printer data, spooled cards, card pictures) is
  // its user's alone, so every directory it makes is 0700. A component that
  // cannot be made shows in the final check.
  std::filesystem::path partial;
  for (const auto& part : std::filesystem::path(path)) {
    partial /= part;
    ::mkdir(partial.c_str(), S_IRWXU);
  }
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

std::string RuntimeDirectory() {
  std::string dir = StateDirectory() + "/run";
  if (!MakeDirectories(dir)) return {};
  std::error_code ec;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  return dir;
}

std::string SafeFileName(const std::string& name) {
  // Two FNV-1a passes with different offsets give 128 bits of hash.
  std::uint64_t h1 = 1469598103934665603ull, h2 = 0x84222325cbf29ce4ull;
  for (unsigned char c : name) {
    h1 = (h1 ^ c) * 1099511628211ull;
    h2 = (h2 ^ c) * 0x100000001b3ull + 7;
  }
  std::string readable;
  for (unsigned char c : name) {
    if (readable.size() >= 48) break;
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '_';
    readable.push_back(safe ? static_cast<char>(c) : '_');
  }
  char hash[40];
  std::snprintf(hash, sizeof hash, "%016llx%016llx", static_cast<unsigned long long>(h1),
                static_cast<unsigned long long>(h2));
  return readable + "-" + hash;
}

}  // namespace platform
