// The profile utility's command line: a profile path and, after the "-pt"
// switch, the printer name (then a driver and a port name, which are parsed
// and not used). The co-installer's form is -pt "PROFILE" "PRINTER".
#pragma once

#include <string>
#include <vector>

namespace profile {

struct CommandLine {
  std::string profile_path;
  std::string printer_name;
  std::string driver_name;
  std::string port_name;
};

// `args` without the program name. Switches begin with "-", or with "/"
// when a switch name follows (other texts beginning with "/" are paths): "pt"
// (exact) starts print-to mode; "p", "dde" (exact), "Unregister" and
// "Unregserver" (any case) end it; "Embedding" and "Automation" and anything
// else change nothing. A plain argument fills the profile path, then, only in
// print-to mode, the printer, driver and port names; more are ignored.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace profile
