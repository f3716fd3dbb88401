// Template 134: the cleaning reminder. It decides at its start whether
// cleaning and the reminder are due and otherwise ends unseen (IDCANCEL).
// The user cleans now (the Clean Printer dialog follows) or chooses when to
// be reminded again.
#pragma once

#include <string>

#include "platform/ui/dialog.h"
#include "toolbox/toolbox_profile.h"

class CCleanPromptDlg : public platform::ui::Dialog {
 public:
  CCleanPromptDlg(std::string printer_name, toolbox::ToolboxProfile& profile);

 protected:
  void OnInitDialog() override;
  void OnCommand(int id) override;

 private:
  void Answer();

  std::string printer_name_;
  toolbox::ToolboxProfile& profile_;
  int choice_ = 0;  // 0 "Clean Now", 1 "Remind Me "
};
