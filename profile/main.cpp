// OvqNTu, the profile utility: applies a profile to a printer, lets the
// user choose the installed ribbon, and writes the profile back. It always
// ends with exit code 0.
#include <string>
#include <vector>

#include "profile/command_line.h"
#include "profile/printer_properties.h"

int main(int argc, char** argv) {
  const profile::CommandLine line =
      profile::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  profile::PrinterProperties(line.printer_name, line.profile_path);
  return 0;
}
