// The error pop-up and the polling steps of the status monitor. One object
// lives for the whole run: it keeps the last reported "PrinterError" text
// (so an error is shown once, not at every poll), the password counter and
// the bold title font between openings.
#pragma once

#include <QFont>
#include <optional>
#include <string>

#include "common/printer/printer.h"
#include "platform/ui/dialog.h"
#include "statusmon/printer_error.h"

class CErrorDlg : public platform::ui::Dialog {
 public:
  explicit CErrorDlg(CPrinter& printer);

  // One polling step; false when the queue is empty and monitoring ends.
  bool Poll();
  // The stored value without refresh; on failure text is left unchanged.
  bool ReadValue(const char* value_name, std::string& text);
  // Prompts for the print password when the printer asks for it.
  void HandlePassword(CPrinterError& error);
  // Loads the texts and shows the pop-up; 2 when nothing was shown.
  int ShowError(CPrinterError& error);

  // Whether this run stored a password that is still to be removed.
  bool PasswordWritten() const { return password_written_; }
  const std::string& LastReported() const { return last_value_; }

  // The help viewer's parameter for a help file and topic: ".hlp" (then
  // ".HLP") becomes ".chm", then "::/" and the topic.
  static std::string HelpParameters(std::string help_file, const std::string& topic);

 protected:
  void OnInitDialog() override;
  void OnCommand(int id) override;
  void OnTimer(int id) override;

 private:
  bool HasJobs();
  void OpenHelp();

  CPrinter& printer_;
  std::string title_, description_, remedy_, device_error_, help_topic_;
  std::string last_value_;
  int password_count_ = 0;
  bool password_written_ = false;
  std::optional<QFont> bold_font_;
};
