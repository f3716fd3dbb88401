// Who may use the printers' settings pages: the PAM service PAPPL checks
// logins with and the group whose members may change settings. What a start
// is given is kept in the application's folder, so later starts (and the
// printers `orvane install` adds meanwhile) keep the same rules.
#pragma once

#include <cups/cups.h>

#include <optional>
#include <string>

namespace printerapp {

struct LoginSettings {
  std::string auth_service;  // empty: no login asked
  std::string admin_group;
};

// The settings of this start: an option the server is given
// (-o auth-service=NAME, -o admin-group=GROUP; an empty value turns it off)
// replaces the kept value and is kept; the others are read from what was
// kept. Nothing when a given name is not a plain name.
std::optional<LoginSettings> LoginSettingsForStart(int num_options, cups_option_t* options);

// Whether a PAM service or group name is a plain name: letters, digits,
// '.', '_' and '-', not starting with '.' or '-', at most 64 characters.
bool PlainLoginName(const std::string& name);

}  // namespace printerapp
