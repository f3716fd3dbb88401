/*
 * Implements the status monitor's polling and its error pop-up. Poll works only while the
 * printer's queue has jobs. It reads the "PrinterError" value, lets HandlePassword prompt for a
 * password and mute that error for a few polls, and shows the pop-up only when an error text
 * differs from last_value_. The open pop-up re-reads the value every two seconds and closes itself
 * once the value changes. Cancel in the pop-up or in the password prompt deletes the queue's first
 * job. Poll, ShowError and OnTimer all read and write last_value_.
 */
#include "statusmon/error_dlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <span>
#include <vector>

#include "platform/base/log.h"
#include "platform/ui/help_viewer.h"
#include "statusmon/password_dlg.h"
#include "statusmon/printer_jobs.h"
#include "statusmon/resources.h"

namespace {

constexpr int kRefreshTimer = 1;
constexpr DWORD kRefreshPeriodMs = 2000;
constexpr int kTitleHeightPx = 20;
// With password error 100 present on every poll: the first poll prompts, and polls 1 to 4 clear
// the text and count up to 4. Poll 5 resets the count and leaves the error visible, and poll 6
// prompts again.
constexpr int kSilentPasswordPolls = 4;  // the prompt's poll and three more

// The search resumes after the inserted text, so a replacement that contains the searched text
// cannot loop.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

CErrorDlg::CErrorDlg(CPrinter& printer) : Dialog(statusmon::ErrorTemplate()), printer_(printer) {}

bool CErrorDlg::HasJobs() {
  std::vector<DWORD> ids;
  CPrinterJobs(printer_.PrinterName()).GetJobIds(ids);
  return !ids.empty();
}

// When the value is missing, the text stays empty, fails to parse and counts as no error. Any
// non-error text, such as "1", resets last_value_, so the same error shown before can be shown
// again once it returns.
bool CErrorDlg::Poll() {
  if (!HasJobs()) return false;
  CPrinterError error;
  ReadValue("PrinterError", error.Text());
  HandlePassword(error);
  if (!error.IsError()) {
    last_value_ = error.Text();
  } else if (error.Text() != last_value_) {
    ShowError(error);
  }
  return true;
}

bool CErrorDlg::ReadValue(const char* value_name, std::string& text) {
  const char* value = printer_.PrinterDataGet(value_name, false);
  if (!value) return false;
  text = value;
  return true;
}

// The password is prompted for only when the count is 0. The count also decides whether this
// poll's error text is cleared.
void CErrorDlg::HandlePassword(CPrinterError& error) {
  if (!error.IsPasswordError()) {
    password_count_ = 0;
    return;
  }
  if (password_count_ == 0) {
    CPasswordDlg prompt(printer_.PrinterName());
    if (prompt.DoModal() == platform::ui::kIdOk) {
      const std::string& typed = prompt.Password();
      // The typed bytes are stored as they are, without a terminator.
      auto bytes = std::as_bytes(std::span(typed.data(), typed.size()));
      printer_.PrinterDataSet("Password",
                              std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()));
      password_written_ = true;
      platform::log::Info(printer_.PrinterName(), 0, "status monitor: print password stored");
    } else {
      CPrinterJobs(printer_.PrinterName()).CancelFirstJob();
      platform::log::Info(printer_.PrinterName(), 0,
                          "status monitor: password prompt cancelled, first job deleted");
    }
  }
  if (password_count_ < kSilentPasswordPolls) {
    error.Text().clear();
    ++password_count_;
  } else {
    password_count_ = 0;
  }
}

// Returns kIdCancel without showing anything when the text has no number or any of the four
// strings fails to load. Otherwise it returns DoModal's result.
int CErrorDlg::ShowError(CPrinterError& error) {
  long code = 0;
  if (!error.Parse(&code)) return platform::ui::kIdCancel;
  CPrinterError::Ids ids = error.Lookup(code);
  const platform::ui::StringTable& strings = statusmon::Strings();
  bool loaded = strings.Load(ids.title, title_);
  // Load is on the left of &&, so all four loads run even after one fails.
  loaded = strings.Load(ids.description, description_) && loaded;
  loaded = strings.Load(ids.remedy, remedy_) && loaded;
  loaded = strings.Load(ids.help_topic, help_topic_) && loaded;
  if (!loaded) return platform::ui::kIdCancel;
  // If "DeviceError" is missing, device_error_ keeps the text of an earlier opening.
  ReadValue("DeviceError", device_error_);
  // Set before DoModal, so polls that see the same text do not open it again.
  last_value_ = error.Text();
  platform::log::Info(
      printer_.PrinterName(), 0,
      "status monitor: showing printer error " + std::to_string(code) + " (" + title_ + ")");
  return DoModal();
}

void CErrorDlg::OnInitDialog() {
  QIcon icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
  setWindowIcon(icon);
  setWindowTitle(QString::fromStdString(printer_.PrinterName()));
  if (!bold_font_) {
    QFont bold = TemplateFont();
    bold.setBold(true);
    int pixels = kTitleHeightPx;
    bold.setPixelSize(pixels);
    // The height is the whole character cell, as the host measures it.
    while (pixels > 6 && QFontMetrics(bold).height() > kTitleHeightPx) bold.setPixelSize(--pixels);
    bold_font_ = bold;
  }
  if (QWidget* title = Item(statusmon::IDC_TITLE)) title->setFont(*bold_font_);
  SetItemText(statusmon::IDC_TITLE, title_);
  SetItemText(statusmon::IDC_DESCRIPTION, description_);
  SetItemText(statusmon::IDC_REMEDY, remedy_);
  SetItemText(statusmon::IDC_DEVICE_ERROR, device_error_);
  SetTimer(kRefreshTimer, kRefreshPeriodMs);
  SetForeground();
}

// The timer is stopped while the value is read and restarted only when the value is unchanged. An
// empty queue leaves text empty, so the dialog closes. Clearing last_value_ lets the same error be
// shown again if it returns.
void CErrorDlg::OnTimer(int id) {
  if (id != kRefreshTimer) return;
  KillTimer(kRefreshTimer);
  if (!IsForeground()) FlashWindow();
  std::string text;
  if (HasJobs()) ReadValue("PrinterError", text);
  if (text == last_value_) {
    SetTimer(kRefreshTimer, kRefreshPeriodMs);
    return;
  }
  last_value_.clear();
  platform::log::Info(printer_.PrinterName(), 0, "status monitor: printer error cleared");
  EndDialog(platform::ui::kIdOk);
}

// Help leaves the dialog open. Cancel first goes through the base handling, then deletes the first
// job.
void CErrorDlg::OnCommand(int id) {
  if (id == statusmon::IDC_HELP) {
    OpenHelp();
    return;
  }
  Dialog::OnCommand(id);
  if (id == platform::ui::kIdCancel) {
    CPrinterJobs(printer_.PrinterName()).CancelFirstJob();
    platform::log::Info(printer_.PrinterName(), 0,
                        "status monitor: Cancel Print, first job deleted");
  }
}

// "Guide.HLP" with topic "5" becomes "Guide.chm::/5".
std::string CErrorDlg::HelpParameters(std::string help_file, const std::string& topic) {
  ReplaceAll(help_file, ".hlp", ".chm");
  ReplaceAll(help_file, ".HLP", ".chm");
  return help_file + "::/" + topic;
}

// When the printer has no help file, nothing opens.
void CErrorDlg::OpenHelp() {
  std::string help_file;
  if (!printer_.GetPrinterHelpFile(help_file)) return;
  platform::ui::ShellExecute(this, "open", "Hh.exe", HelpParameters(help_file, help_topic_), "",
                             platform::ui::SW_SHOWNORMAL);
}
