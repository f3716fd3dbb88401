// OvqTbo -p"PRINTER" -fFUNCTION: the toolbox the driver starts with each
// document (CleanPrompt, LowRibbon) and from its settings pages. Without a
// desktop, for a function that shows nothing, or with a toolbox of the same
// command line already running, it ends before it loads its dialogs;
// otherwise they run it.
#include <string_view>

#include "common/app/dialog_module.h"
#include "platform/ui/display.h"
#include "toolbox/cleaning.h"
#include "toolbox/low_ribbon.h"
#include "toolbox/toolbox_app.h"

namespace {

bool Named(std::string_view name, std::string_view function) {
  if (name.size() != function.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + 32) : name[i];
    if (c != function[i]) return false;
  }
  return true;
}

// Whether the name is one of the functions that show a dialog. Names that
// are not plain ASCII go to the dialogs, which compare them as Qt does.
bool MayShowSomething(std::string_view name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  for (std::string_view function : {"clean", "cleanprompt", "calibratesettings", "lowribbon"})
    if (Named(name, function)) return true;
  return false;
}

// The two functions every document starts show something only when it is
// due. Their rules run here as the dialogs would run them: the cleaning
// reminder's takes the card-count bases the dialogs would take; the notice's
// only looks, since showing it is what stores the percentage.
bool DueOrShownAnyway(const CToolboxCommandLine& line) {
  toolbox::ToolboxProfile profile;
  if (Named(line.function_name, "cleanprompt")) {
    CPrinter printer(line.printer_name);
    toolbox::CCleaning cleaning(printer, profile);
    return cleaning.IsCleaningDue() && cleaning.IsReminderDue();
  }
  if (Named(line.function_name, "lowribbon")) {
    CRibbonInfo ribbon(line.printer_name);
    return toolbox::LowRibbonWouldBeDue(ribbon, profile);
  }
  return true;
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
  if (!DueOrShownAnyway(line)) return 0;
  return orvane_app::RunDialogModule("libOvqTbo_dialogs.so", "OvqTboDialogsMain", argc, argv);
}
