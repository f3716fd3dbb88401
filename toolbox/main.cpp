// OvqTbo -p"PRINTER" -fFUNCTION: the toolbox the driver starts with each
// document (CleanPrompt, LowRibbon) and from its settings pages. Without a
// desktop, for a function that shows nothing, or with a toolbox of the same
// command line already running, it ends before it loads its dialogs;
// otherwise they run it.
#include <string_view>

#include "common/app/dialog_module.h"
#include "platform/ui/display.h"
#include "toolbox/toolbox_app.h"

namespace {

// Whether the name is one of the functions that show a dialog. Names that
// are not plain ASCII go to the dialogs, which compare them as Qt does.
bool MayShowSomething(std::string_view name) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  for (std::string_view function : {"clean", "cleanprompt", "calibratesettings", "lowribbon"}) {
    if (name.size() != function.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = lower(name[i]) == function[i];
    if (same) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!platform::ui::HasDisplay()) return 0;
  const std::vector<std::string> args(argv + 1, argv + argc);
  CToolboxCommandLine line;
  platform::ui::ParseCommandLine(args, line);
  if (!MayShowSomething(line.function_name)) return 0;
  if (orvane_app::InstanceRunning(CToolboxApp::kMutexPrefix + CToolboxApp::CommandLineText(args)))
    return 0;
  return orvane_app::RunDialogModule("libOvqTbo_dialogs.so", "OvqTboDialogsMain", argc, argv);
}
