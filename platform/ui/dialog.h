// A modal dialog built from a DialogTemplate (dialog_template.h), with the
// host framework's hooks: initialisation, commands by control id, timers on
// the platform clock, caption flash and the foreground.
//
// Use: derive, override OnInitDialog / OnCommand / OnTimer, and call DoModal;
// it pumps events until EndDialog and returns its result (IDOK, IDCANCEL...).
//
//   class AskDlg : public platform::ui::Dialog {
//    public:
//     AskDlg() : Dialog(kAsk) {}
//     void OnInitDialog() override { SetItemText(1001, "Really?"); SetTimer(1, 1000); }
//     void OnTimer(int id) override { if (!IsForeground()) FlashWindow(); }
//   };
//   int result = AskDlg().DoModal();
//
// Timers run on platform::CurrentClock(): under a ManualClock a test advances
// the clock and calls RunDueTimers() to fire exactly the ticks that are due.
// SetModalObserverForTesting lets a test act inside every modal loop.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/base/types.h"
#include "platform/ui/dialog_template.h"

namespace platform::ui {

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

class Dialog : public QDialog {
 public:
  explicit Dialog(const DialogTemplate& dialog_template, QWidget* parent = nullptr);
  ~Dialog() override;

  // Runs the dialog modally: OnInitDialog, show, pump events until EndDialog.
  // EndDialog inside OnInitDialog ends it there, never shown.
  int DoModal();
  void EndDialog(int result);

  // The control with this id (the host's GetDlgItem), or null.
  QWidget* Item(int id) const;
  template <typename W>
  W* ItemAs(int id) const {
    return qobject_cast<W*>(Item(id));
  }
  // Text of statics, buttons, edits, group boxes and combo boxes (UTF-8).
  // Statics show it as plain text; a kEndEllipsis static elides it.
  void SetItemText(int id, const std::string& text);
  std::string ItemText(int id) const;
  void SetCheck(int id, bool checked);
  bool IsChecked(int id) const;
  void EnableItem(int id, bool enabled);
  int ItemValue(int id) const;  // up-down value, combo or list index
  void SetItemValue(int id, int value);

  // Timers: OnTimer(id) once every period_ms on the platform clock.
  // Setting an existing id restarts it.
  void SetTimer(int id, DWORD period_ms);
  void KillTimer(int id);
  bool HasTimer(int id) const { return timers_.count(id) != 0; }
  // Fires every timer whose time has come; returns how many fired.
  int RunDueTimers();

  // Caption flash (the host's FlashWindow with invert): asks the desktop to
  // draw attention to the window.
  void FlashWindow();
  int FlashCount() const { return flashes_; }
  void SetForeground();
  bool IsForeground() const;

  const BaseUnits& Units() const { return units_; }
  QFont TemplateFont() const { return font_; }
  const DialogTemplate& Template() const { return template_; }

 protected:
  virtual void OnInitDialog() {}
  // A button was pressed; the default ends the dialog for IDOK and IDCANCEL.
  virtual void OnCommand(int id);
  virtual void OnTimer(int /*id*/) {}

  void reject() override;  // Escape acts as the IDCANCEL button
  void showEvent(QShowEvent* event) override;

 private:
  struct Timer {
    DWORD period = 0;
    std::uint64_t due = 0;
  };
  void Build();
  void UpdatePump();

  DialogTemplate template_;
  QFont font_;
  BaseUnits units_;
  std::map<int, QWidget*> items_;
  std::map<int, Timer> timers_;
  QTimer pump_;
  int flashes_ = 0;
  bool foreground_on_show_ = false;
  bool ended_ = false;
};

// Shows any modal dialog (also message boxes) and pumps events until it
// closes; the observer, when set, runs inside the loop once it is open.
int RunModal(QDialog& dialog);
void SetModalObserverForTesting(std::function<void(QDialog&)> observer);

}  // namespace platform::ui
