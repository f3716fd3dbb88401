/*
 * Builds a modal QDialog from a DialogTemplate. The constructor derives the font and base units,
 * Build makes one widget per control and routes push-button clicks to OnCommand, and DoModal runs
 * OnInitDialog before RunModal enters the event loop. Timers are kept by id, with due times on the
 * platform clock, and a QTimer pump polls them only while any exist. A foreground request made
 * while the window is hidden waits for showEvent.
 */
#include "platform/ui/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>
#include <vector>

#include "platform/base/clock.h"
#include "platform/ui/controls.h"

namespace platform::ui {
namespace {

std::function<void(QDialog&)>& ModalObserver() {
  static std::function<void(QDialog&)> observer;
  return observer;
}

// How often the real event loop looks at the platform clock for due timers.
constexpr int kPumpMs = 10;

// CustomizeWindowHint drops the default decorations, so the caption and close box appear only when
// the template's style bits ask for them.
Qt::WindowFlags FlagsFor(std::uint32_t style) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  if (style & kCaption) flags |= Qt::WindowTitleHint;
  if (style & kSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  return flags;
}

}  // namespace

Dialog::Dialog(const DialogTemplate& dialog_template, QWidget* parent)
    : QDialog(parent), template_(dialog_template) {
  setWindowFlags(FlagsFor(template_.style));
  // Order matters: the base units come from the font, and Build needs the units to place every
  // control.
  font_ = DialogFont(template_.font, template_.font_points);
  setFont(font_);
  units_ = UnitsForFont(font_);
  Build();
  pump_.setInterval(kPumpMs);
  connect(&pump_, &QTimer::timeout, this, [this] { RunDueTimers(); });
}

Dialog::~Dialog() = default;

void Dialog::Build() {
  setWindowTitle(QString::fromStdString(template_.caption));
  setFixedSize(ToPixels(units_, 0, 0, template_.cx, template_.cy).size());
  for (const ControlTemplate& c : template_.controls) {
    QWidget* widget = CreateControl(c, this, ToPixels(units_, c.x, c.y, c.cx, c.cy));
    if (c.id != -1) items_.emplace(c.id, widget);
    // Only kButton controls report clicks; check boxes and radio buttons are also QAbstractButton
    // but never reach OnCommand.
    if (auto* button = qobject_cast<QAbstractButton*>(widget);
        button && c.cls == ControlClass::kButton) {
      int id = c.id;
      connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
    }
  }
}

int Dialog::DoModal() {
  // Reset so the same object can run modally again.
  ended_ = false;
  OnInitDialog();
  // A dialog that decides at its start that it has nothing to show ends
  // there, without ever appearing.
  if (ended_) return result();
  if (template_.style & kSetForeground) foreground_on_show_ = true;
  return RunModal(*this);
}

void Dialog::EndDialog(int result) {
  ended_ = true;
  timers_.clear();
  UpdatePump();
  done(result);
}

QWidget* Dialog::Item(int id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second;
}

void Dialog::SetItemText(int id, const std::string& text) {
  if (QWidget* widget = Item(id)) SetControlText(widget, text);
}

std::string Dialog::ItemText(int id) const {
  QWidget* widget = Item(id);
  return widget ? ControlText(widget) : std::string();
}

void Dialog::SetCheck(int id, bool checked) {
  if (auto* button = ItemAs<QAbstractButton>(id)) button->setChecked(checked);
}

bool Dialog::IsChecked(int id) const {
  auto* button = ItemAs<QAbstractButton>(id);
  return button && button->isChecked();
}

void Dialog::EnableItem(int id, bool enabled) {
  if (QWidget* widget = Item(id)) widget->setEnabled(enabled);
}

// The first matching widget type wins; any other control gives 0, while an empty combo box or a
// list without a current row gives -1.
int Dialog::ItemValue(int id) const {
  if (auto* spin = ItemAs<QSpinBox>(id)) return spin->value();
  if (auto* combo = ItemAs<QComboBox>(id)) return combo->currentIndex();
  if (auto* list = ItemAs<QListWidget>(id)) return list->currentRow();
  return 0;
}

void Dialog::SetItemValue(int id, int value) {
  if (auto* spin = ItemAs<QSpinBox>(id)) spin->setValue(value);
  if (auto* combo = ItemAs<QComboBox>(id)) combo->setCurrentIndex(value);
  if (auto* list = ItemAs<QListWidget>(id)) list->setCurrentRow(value);
}

void Dialog::OnCommand(int id) {
  if (id == kIdOk || id == kIdCancel) EndDialog(id);
}

// Escape and the close box both go through OnCommand, so an override of OnCommand decides whether
// they end the dialog.
void Dialog::reject() { OnCommand(kIdCancel); }

void Dialog::SetTimer(int id, DWORD period_ms) {
  // For example, a 1000 ms timer set at clock 5000 is first due at 6000; setting the same id again
  // replaces its entry and restarts it from now.
  timers_[id] = {period_ms, CurrentClock().NowMs() + period_ms};
  UpdatePump();
}

void Dialog::KillTimer(int id) {
  timers_.erase(id);
  UpdatePump();
}

int Dialog::RunDueTimers() {
  std::uint64_t now = CurrentClock().NowMs();
  std::vector<int> due;
  // Due ids are gathered first because OnTimer may erase or add map entries mid-loop. Each timer
  // is rescheduled from now, not from its old due time, so a late check fires it once: due 6000,
  // checked at 6350, next due 7350.
  for (auto& [id, timer] : timers_) {
    if (timer.due > now) continue;
    timer.due = now + timer.period;
    due.push_back(id);
  }
  // A handler may kill or restart any timer, or end the dialog.
  for (int id : due)
    if (timers_.count(id)) OnTimer(id);
  return static_cast<int>(due.size());
}

void Dialog::UpdatePump() {
  if (timers_.empty()) {
    pump_.stop();
  } else if (!pump_.isActive()) {
    pump_.start();
  }
}

void Dialog::FlashWindow() {
  ++flashes_;
  QApplication::alert(this);
}

void Dialog::SetForeground() {
  if (!isVisible()) {
    foreground_on_show_ = true;
    return;
  }
  raise();
  activateWindow();
}

bool Dialog::IsForeground() const { return isActiveWindow(); }

void Dialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (foreground_on_show_) {
    foreground_on_show_ = false;
    raise();
    activateWindow();
  }
}

int RunModal(QDialog& dialog) {
  if (ModalObserver()) {
    // A zero-delay single shot runs only once exec has started its loop, and using the dialog as
    // context drops it if the dialog is destroyed first; the observer is checked again when it
    // fires.
    QTimer::singleShot(0, &dialog, [&dialog] {
      // A copy: the observer may replace itself.
      if (auto observer = ModalObserver()) observer(dialog);
    });
  }
  return dialog.exec();
}

void SetModalObserverForTesting(std::function<void(QDialog&)> observer) {
  ModalObserver() = std::move(observer);
}

}  // namespace platform::ui
