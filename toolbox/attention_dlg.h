// Template 131, "Toolbox": the program's one error report, shown after the
// Clean and CalibrateSettings functions when the printer could not be
// reached. The caller chooses the text by its string number.
#pragma once

#include "platform/ui/dialog.h"

class CAttentionDlg : public platform::ui::Dialog {
 public:
  explicit CAttentionDlg(unsigned string_id);

 protected:
  void OnInitDialog() override;

 private:
  unsigned string_id_;
};
