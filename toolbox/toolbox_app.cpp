/*
 * Maps the function name on the command line to the dialogs it runs, and keeps one toolbox per
 * command line. InitInstance parses the arguments and claims the single-instance name built from
 * the prefix and the upper-cased command line text. Only when that claim succeeds does it run the
 * matching entry of a static function table, with a fresh profile. It returns false whether or not
 * anything ran. An unknown name runs nothing, and CalibrateSensors matches but does nothing.
 */
#include "toolbox/toolbox_app.h"

#include <QString>
#include <functional>

#include "platform/shell/shell.h"
#include "toolbox/attention_dlg.h"
#include "toolbox/clean_dlg.h"
#include "toolbox/clean_prompt_dlg.h"
#include "toolbox/low_ribbon_dlg.h"
#include "toolbox/resources.h"
#include "toolbox/settings_dlg.h"
#include "toolbox/toolbox_profile.h"

namespace {

// Compares as Qt strings with Qt::CaseInsensitive, so "clean", "CLEAN" and "Clean" all select
// "Clean".
bool SameIgnoringCase(const std::string& a, const char* b) {
  return QString::fromStdString(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

void Attention(unsigned string_id) { CAttentionDlg(string_id).DoModal(); }

struct Function {
  const char* name;
  std::function<void(const std::string& printer, toolbox::ToolboxProfile& profile)> run;
};

const std::vector<Function>& Functions() {
  static const std::vector<Function> kFunctions = {
      {"Clean",
       [](const std::string& printer, toolbox::ToolboxProfile& profile) {
         // Only the no-printer result leads to the attention message; any other result ends
         // quietly.
         if (CCleanDlg(printer, profile).DoModal() == toolbox::kResultNoPrinter)
           Attention(toolbox::IDS_CANNOT_COMMUNICATE);
       }},
      {"CleanPrompt",
       [](const std::string& printer, toolbox::ToolboxProfile& profile) {
         CCleanPromptDlg(printer, profile).DoModal();
       }},
      {"CalibrateSettings",
       [](const std::string& printer, toolbox::ToolboxProfile&) {
         if (CSettingsDlg(printer).DoModal() == toolbox::kResultNoPrinter)
           Attention(toolbox::IDS_CANNOT_READ_SETTINGS);
       }},
      {"CalibrateSensors", [](const std::string&, toolbox::ToolboxProfile&) {}},
      {"LowRibbon",
       [](const std::string& printer, toolbox::ToolboxProfile& profile) {
         CLowRibbonDlg(printer, profile).DoModal();
       }},
  };
  return kFunctions;
}

}  // namespace

std::string CToolboxApp::MutexName(const std::vector<std::string>& args) {
  // Upper-casing after joining makes "-pDesk -fClean" and "-pDESK -fclean" claim the same name.
  // Quoting in CommandLineText keeps "-pA B" apart from the pair "-pA", "B".
  return QString::fromUtf8(std::string(kMutexPrefix) + CommandLineText(args))
      .toUpper()
      .toStdString();
}

bool CToolboxApp::RunFunction(const std::string& printer_name, const std::string& function_name) {
  for (const Function& function : Functions()) {
    if (!SameIgnoringCase(function_name, function.name)) continue;
    // The profile is made on the default path, and only after the name has matched.
    toolbox::ToolboxProfile profile;
    function.run(printer_name, profile);
    return true;
  }
  return false;
}

bool CToolboxApp::InitInstance() {
  CToolboxCommandLine line;
  ParseCommandLine(line);
  // When another toolbox already holds this name, no function runs and start-up ends here.
  if (CreateInstanceMutex(MutexName(Args()))) RunFunction(line.printer_name, line.function_name);
  return false;
}
