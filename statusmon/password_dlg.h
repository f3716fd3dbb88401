// The print-password prompt: a masked field of at most 32 characters,
// captioned with the printer's name, that flashes its caption every second
// while it is not the active window.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class CPasswordDlg : public platform::ui::Dialog {
 public:
  explicit CPasswordDlg(std::string printer_name);

  // The typed password's bytes, at most 32 (valid after DoModal).
  const std::string& Password() const { return password_; }

 protected:
  void OnInitDialog() override;
  void OnCommand(int id) override;
  void OnTimer(int id) override;

 private:
  std::string printer_name_;
  std::string password_;
};
