// Template 133, "Clean Printer": the cleaning instructions, the Enable
// Reminder box and the Clean button, which resets both cleaning bases and
// queues the cleaning command. Ends with IDOK when the command was queued,
// kResultNoPrinter when it could not be, IDCANCEL when closed.
#pragma once

#include <string>

#include "platform/ui/dialog.h"
#include "toolbox/toolbox_profile.h"

class CCleanDlg : public platform::ui::Dialog {
 public:
  CCleanDlg(std::string printer_name, toolbox::ToolboxProfile& profile, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void OnCommand(int id) override;

 private:
  void Clean();

  std::string printer_name_;
  toolbox::ToolboxProfile& profile_;
  int enable_reminder_ = 1;
};
