/*
 * Runs the calibration editor and its restore-defaults confirmation. CSettingsDlg owns a
 * CPrinterSettings and a CSettingsList wrapped around the template's tree view. OnInitDialog loads
 * the settings into the list. Edits and restored defaults enable Apply through on_value_changed,
 * and ApplyChanges writes the changes and closes the dialog with the outcome.
 */
#include "toolbox/settings_dlg.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>

#include "platform/ui/help_viewer.h"
#include "platform/ui/wait_cursor.h"
#include "toolbox/resources.h"

CRestoreDefaultsDlg::CRestoreDefaultsDlg(QWidget* parent)
    : Dialog(toolbox::RestoreDefaultsTemplate(), parent) {}

void CRestoreDefaultsDlg::OnInitDialog() { SetForeground(); }

// settings_ is built from printer_name_ after the name has been moved in. This works only because
// printer_name_ is declared before settings_; the Dialog base exists first, so ItemAs can find the
// list.
CSettingsDlg::CSettingsDlg(std::string printer_name)
    : Dialog(toolbox::SettingsTemplate()),
      printer_name_(std::move(printer_name)),
      settings_(printer_name_),
      list_(std::make_unique<CSettingsList>(ItemAs<QTreeWidget>(toolbox::IDC_SETTINGS_LIST))) {
  // The list calls this on every edit keystroke and on every accepted value.
  list_->on_value_changed = [this] { EnableItem(toolbox::IDC_APPLY, true); };
}

void CSettingsDlg::OnInitDialog() {
  setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
  setWindowTitle(QString::fromStdString(
      toolbox::FormatString(toolbox::IDS_SETTINGS_CAPTION, {printer_name_})));
  // When loading fails, the dialog ends at once with kResultNoPrinter and is never brought
  // forward.
  if (!settings_.Load(*list_)) {
    EndDialog(toolbox::kResultNoPrinter);
    return;
  }
  SetForeground();
}

void CSettingsDlg::OnCommand(int id) {
  switch (id) {
    case toolbox::IDC_RESTORE_DEFAULTS: RestoreDefaults(); return;
    case toolbox::IDC_APPLY: ApplyChanges(); return;
    case toolbox::IDC_SETTINGS_HELP: OpenHelp(); return;
    default: Dialog::OnCommand(id);
  }
}

// A click beside the list takes the focus, and so ends any editing.
void CSettingsDlg::mousePressEvent(QMouseEvent* event) {
  list_->TakeFocus();
  Dialog::mousePressEvent(event);
}

void CSettingsDlg::RestoreDefaults() {
  CRestoreDefaultsDlg ask(this);
  if (ask.DoModal() != platform::ui::kIdOk) return;
  for (int row = 0; row < list_->RowCount(); ++row) {
    const std::string factory = list_->DefaultText(row);
    // Rows already at their factory text are skipped, so Apply is enabled only when at least one
    // row really changes; for example, factory "5" and current "7" becomes "5".
    if (factory == list_->CurrentText(row)) continue;
    list_->SetCurrentText(row, factory);
    EnableItem(toolbox::IDC_APPLY, true);
  }
}

void CSettingsDlg::ApplyChanges() {
  EnableItem(toolbox::IDC_APPLY, false);
  bool applied = false;
  {
    // The wait cursor lives only for this block, so it covers just the write.
    platform::ui::WaitCursor wait;
    applied = settings_.Apply(*list_);
  }
  // Success and failure both close the dialog; only the code returned differs.
  EndDialog(applied ? platform::ui::kIdOk : toolbox::kResultNoPrinter);
}

// The search resumes after the replaced text, so "a.hlp.hlp" becomes "a.chm.chm"; "A.HLP" stays as
// it is. Example: "p.hlp" gives "p.chm::/" followed by the topic.
std::string CSettingsDlg::HelpParameters(std::string help_file) {
  for (std::size_t at = help_file.find(".hlp"); at != std::string::npos;
       at = help_file.find(".hlp", at + 4))
    help_file.replace(at, 4, ".chm");
  return help_file + "::/" + toolbox::LoadString(toolbox::IDS_SETTINGS_HELP_TOPIC);
}

void CSettingsDlg::OpenHelp() {
  std::string help_file;
  // Without a help file, the click does nothing.
  if (!settings_.GetPrinterHelpFile(help_file)) return;
  platform::ui::ShellExecute(this, "open", "Hh.exe", HelpParameters(help_file), "",
                             platform::ui::SW_SHOWNORMAL);
}
