/*
 * Implements the print-password prompt. Each opening clears the stored password and the field and
 * starts a one-second timer that flashes the window while it is inactive. The typed text is kept
 * only on OK and is cut to kMaxPasswordBytes.
 */
#include "statusmon/password_dlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>

#include "statusmon/resources.h"

namespace {
constexpr int kFlashTimer = 1;
constexpr DWORD kFlashPeriodMs = 1000;
}  // namespace

CPasswordDlg::CPasswordDlg(std::string printer_name)
    : Dialog(statusmon::PasswordTemplate()), printer_name_(std::move(printer_name)) {
  setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
}

void CPasswordDlg::OnInitDialog() {
  if (!printer_name_.empty()) setWindowTitle(QString::fromStdString(printer_name_));
  password_.clear();
  SetItemText(statusmon::IDC_PASSWORD, "");
  if (QWidget* field = Item(statusmon::IDC_PASSWORD)) field->setFocus();
  SetTimer(kFlashTimer, kFlashPeriodMs);
  SetForeground();
}

// Cancel leaves password_ empty, as OnInitDialog set it.
void CPasswordDlg::OnCommand(int id) {
  if (id == platform::ui::kIdOk) {
    password_ = ItemText(statusmon::IDC_PASSWORD);
    if (password_.size() > statusmon::kMaxPasswordBytes)
      password_.resize(statusmon::kMaxPasswordBytes);
  }
  Dialog::OnCommand(id);
}

void CPasswordDlg::OnTimer(int id) {
  if (id == kFlashTimer && !IsForeground()) FlashWindow();
}
