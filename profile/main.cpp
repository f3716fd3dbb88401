// OvqNTu, the profile utility: applies a profile to a printer, lets the
// user choose the installed ribbon, and writes the profile back. It always
// ends with exit code 0.
#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/ui/display.h"
#include "platform/ui/message_box.h"
#include "profile/command_line.h"
#include "profile/printer_properties.h"
#include "profile/ui/ribbon_select_dlg.h"

namespace {

// Whether somebody can answer a dialog: a display, and not a Qt platform
// that draws into memory. Without one the ribbon is detected instead.
bool CanAskUser() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform &&
      (std::strcmp(platform, "offscreen") == 0 || std::strcmp(platform, "minimal") == 0))
    return false;
  return platform::ui::HasDisplay();
}

}  // namespace

int main(int argc, char** argv) {
  const profile::CommandLine line =
      profile::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!CanAskUser()) {
    profile::PrinterProperties(line.printer_name, line.profile_path);
    return 0;
  }
  QApplication app(argc, argv);
  if (!profile::PrinterProperties(line.printer_name, line.profile_path,
                                  profile_ui::RunRibbonSelectDialog))
    platform::ui::MessageBox(nullptr, platform::ErrorText(GetLastError()), "",
                             platform::ui::MB_OK | platform::ui::MB_ICONERROR);
  return 0;
}
