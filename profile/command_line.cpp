#include "profile/command_line.h"

#include <strings.h>

namespace profile {

namespace {

bool Is(const std::string& name, const char* word) { return ::strcasecmp(name.c_str(), word) == 0; }

bool KnownSwitch(const std::string& name) {
  return name == "pt" || name == "p" || name == "dde" || Is(name, "Unregister") ||
         Is(name, "Unregserver") || Is(name, "Embedding") || Is(name, "Automation");
}

// "-" always starts a switch. "/" does only before a switch name: on this
// host it also starts every absolute path, and the profile path is one.
bool IsSwitch(const std::string& arg) {
  if (arg.empty()) return false;
  return arg[0] == '-' || (arg[0] == '/' && KnownSwitch(arg.substr(1)));
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool print_to = false;
  for (const std::string& arg : args) {
    if (IsSwitch(arg)) {
      const std::string name = arg.substr(1);
      if (name == "pt") {
        print_to = true;
      } else if (name == "p" || name == "dde" || Is(name, "Unregister") ||
                 Is(name, "Unregserver")) {
        print_to = false;
      }
      continue;
    }
    if (line.profile_path.empty()) {
      line.profile_path = arg;
    } else if (print_to) {
      for (std::string* field : {&line.printer_name, &line.driver_name, &line.port_name}) {
        if (field->empty()) {
          *field = arg;
          break;
        }
      }
    }
  }
  return line;
}

}  // namespace profile
