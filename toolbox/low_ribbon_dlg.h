// Template 136, "Low Ribbon": decides at its start whether the notice is
// due and otherwise ends unseen (IDOK). With online ordering set up on the
// printer it offers E-Order, which opens the ordering page for the
// installed ribbon's part number.
#pragma once

#include <string>

#include "platform/ui/dialog.h"
#include "toolbox/toolbox_profile.h"

class CLowRibbonDlg : public platform::ui::Dialog {
 public:
  CLowRibbonDlg(std::string printer_name, toolbox::ToolboxProfile& profile);

 protected:
  void OnInitDialog() override;
  void OnCommand(int id) override;

 private:
  void EOrder();

  std::string printer_name_;
  toolbox::ToolboxProfile& profile_;
};
