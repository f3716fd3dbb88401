// The calibration editor's list (control 1003): three columns in report
// view, owner-drawn rows with each cell framed and a changed Current value
// in red, each row carrying its CPrinterSetting; and the in-place editor
// over a row's Current cell, an edit field with an up-down control.
//
// The editor's messages of the host become calls, posted where the host
// posts them: BeginEdit (1025) after a click on a row, EndEdit (1026) when
// the editor loses the focus, and on_value_changed (1027) for every change
// of the edit text and every value taken.
#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <string>

#include "toolbox/printer_settings.h"

class CSettingEdit : public QLineEdit {
 public:
  CSettingEdit(int row, const CPrinterSetting& setting, const QString& text, QWidget* parent);

  int row() const { return row_; }
  // The up-down control: moves its position by one within the range and
  // writes it into the field.
  void Step(int delta);
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

  std::function<void(int row)> on_focus_lost;

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int row_;
  int minimum_, maximum_;
  int position_;
  QToolButton* up_;
  QToolButton* down_;
};

class CSettingsList : public QObject, public SettingsListControl {
 public:
  // Takes over the template's list view.
  explicit CSettingsList(QTreeWidget* view);

  bool InsertColumn(int column, const std::string& heading) override;
  bool AppendRow(const std::string& name, const std::string& default_text,
                 const std::string& current_text, const CPrinterSetting* setting) override;
  int FindRow(const CPrinterSetting* setting) const override;
  int RowCount() const override;
  std::string DefaultText(int row) const override;
  std::string CurrentText(int row) const override;
  void SetCurrentText(int row, const std::string& text) override;
  void SizeColumns() override;

  // Message 1025: opens the editor over the row's Current cell, unless one
  // is open.
  void BeginEdit(int row);
  // Message 1026: takes the typed value when it is a number in range (else
  // says so) and closes the editor.
  void EndEdit(int row);
  // Takes the focus from the editor, which then ends (a scroll, a wheel
  // turn, a click beside the list).
  void TakeFocus();
  CSettingEdit* Editor() const { return editor_; }
  QTreeWidget* view() const { return view_; }

  // Message 1027 to the dialog.
  std::function<void()> on_value_changed;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const CPrinterSetting* SettingOf(int row) const;

  QTreeWidget* view_;
  QPointer<CSettingEdit> editor_;
};
