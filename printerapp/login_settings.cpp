/*
 * Settles the login service and admin group for a server start. The values kept in login.conf are
 * read first. Options given at start replace them after a plain-name check, and the result is
 * written back through a temporary file renamed over the old one. PlainLoginName is the check that
 * both kept lines and given options pass through.
 */
#include "printerapp/login_settings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/base/log.h"
#include "printerapp/app_paths.h"

namespace printerapp {
namespace {

constexpr std::size_t kMaxName = 64;
constexpr std::size_t kMaxFile = 1024;
constexpr char kServiceKey[] = "auth-service";
constexpr char kGroupKey[] = "admin-group";

std::string SettingsFile() { return AppDirectory() + "/login.conf"; }

// "auth-service=NAME" and "admin-group=GROUP" lines; anything else, or a
// value that is not a plain name, is left out with a warning.
LoginSettings ReadKept() {
  LoginSettings kept;
  std::ifstream in(SettingsFile(), std::ios::binary);
  if (!in) return kept;
  // Reading one byte more than kMaxFile tells an over-long file from one exactly at the limit: a
  // read of 1025 bytes means too large.
  std::string text(kMaxFile + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  // A file that is too large yields empty settings, which ask for no login.
  if (text.size() > kMaxFile) {
    platform::log::Warning("", 0, SettingsFile() + " is too large; no login is asked");
    return kept;
  }
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    const std::string key = line.substr(0, equals);
    // A line without '=' gets an empty value, so a bare known key clears its field.
    const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
    std::string* field = key == kServiceKey ? &kept.auth_service
                         : key == kGroupKey ? &kept.admin_group
                                            : nullptr;
    // An empty value is kept and turns the setting off. A later line for the same key replaces an
    // earlier one.
    if (field && (value.empty() || PlainLoginName(value))) {
      *field = value;
    } else {
      platform::log::Warning("", 0, SettingsFile() + ": a line is not understood and left out");
    }
  }
  return kept;
}

bool Keep(const LoginSettings& settings) {
  const std::string path = SettingsFile(), temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << kServiceKey << "=" << settings.auth_service << "\n"
        << kGroupKey << "=" << settings.admin_group << "\n";
    // Flushing inside the block makes a write failure return before anything replaces the kept
    // file. The stream closes at the block's end, before the rename.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  // Limits the file to its owner; a failure here is swallowed by ec and does not stop the rename.
  std::filesystem::permissions(
      temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  // Renaming over the old file replaces it in one step, so a reader finds either the old file or
  // the new one.
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

bool PlainLoginName(const std::string& name) {
  if (name.empty() || name.size() > kMaxName || name[0] == '.' || name[0] == '-') return false;
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    if (!plain) return false;
  }
  return true;
}

std::optional<LoginSettings> LoginSettingsForStart(int num_options, cups_option_t* options) {
  LoginSettings settings = ReadKept();
  const char* service = cupsGetOption(kServiceKey, num_options, options);
  const char* group = cupsGetOption(kGroupKey, num_options, options);
  // With neither option given, the kept settings are used unchanged and nothing is written.
  if (!service && !group) return settings;
  // The service names a file of /etc/pam.d: a path in it would name another.
  for (const char* given : {service, group}) {
    // An empty given value skips the check, since it only turns the setting off.
    if (given && *given && !PlainLoginName(given)) {
      platform::log::Error("", 0, std::string("\"") + given + "\" is not a plain name");
      return std::nullopt;
    }
  }
  if (service) settings.auth_service = service;
  if (group) settings.admin_group = group;
  // Failing to keep the file only warns; this start still uses the settings it was given.
  if (!Keep(settings))
    platform::log::Warning("", 0, "cannot keep the login settings in " + SettingsFile());
  return settings;
}

}  // namespace printerapp
