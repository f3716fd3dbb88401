/*
 * Maps the host's MessageBox type bits to a QMessageBox: the low nibble picks the buttons with
 * their result codes, the next nibble picks the icon, and the pressed button's code is returned
 * after RunModal.
 */
#include "platform/ui/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

namespace platform::ui {
namespace {

using Button = std::pair<QMessageBox::StandardButton, int>;

std::vector<Button> ButtonsFor(UINT type) {
  // Unknown button values, MB_OK included, fall back to a single OK button, so the list is never
  // empty.
  switch (type & 0xF) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, kIdOk}, {QMessageBox::Cancel, kIdCancel}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, kIdAbort},
              {QMessageBox::Retry, kIdRetry},
              {QMessageBox::Ignore, kIdIgnore}};
    case MB_YESNOCANCEL:
      return {
          {QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}, {QMessageBox::Cancel, kIdCancel}};
    case MB_YESNO: return {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, kIdRetry}, {QMessageBox::Cancel, kIdCancel}};
    default: return {{QMessageBox::Ok, kIdOk}};
  }
}

QMessageBox::Icon IconFor(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// What closing the box without a button means: Cancel, else No, else OK.
int CloseResult(const std::vector<Button>& buttons) {
  // MB_ABORTRETRYIGNORE has none of the three, so closing it returns its first button, kIdAbort;
  // closing MB_YESNO returns kIdNo.
  for (int wanted : {kIdCancel, kIdNo, kIdOk})
    for (const Button& b : buttons)
      if (b.second == wanted) return wanted;
  return buttons.front().second;
}

}  // namespace

int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, UINT type) {
  QMessageBox box(owner);
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(text));
  box.setWindowTitle(QString::fromStdString(caption.empty() ? "Error" : caption));
  box.setIcon(IconFor(type));
  std::vector<Button> buttons = ButtonsFor(type);
  for (const Button& b : buttons) box.addButton(b.first);
  // The first button listed becomes the default: OK, Abort, Yes or Retry.
  box.setDefaultButton(buttons.front().first);
  RunModal(box);
  // clickedButton is null, or matches none of the buttons, when the box closed without a button;
  // CloseResult then decides.
  QAbstractButton* clicked = box.clickedButton();
  for (const Button& b : buttons)
    if (clicked && clicked == box.button(b.first)) return b.second;
  return CloseResult(buttons);
}

}  // namespace platform::ui
