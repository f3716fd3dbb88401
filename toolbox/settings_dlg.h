// Template 102: the calibration settings editor. It loads the printer's
// settings into its list at the start (ending with kResultNoPrinter when
// they cannot be read), lets the user change current values within each
// setting's range or take back the factory defaults, and writes the changed
// ones with Apply (IDOK, or kResultNoPrinter when the write fails).
#pragma once

#include <memory>
#include <string>

#include "platform/ui/dialog.h"
#include "toolbox/printer_settings.h"
#include "toolbox/settings_list.h"

// Template 132, "Settings": the warning before the factory defaults are
// taken; IDOK for "&Yes", IDCANCEL for "&No".
class CRestoreDefaultsDlg : public platform::ui::Dialog {
 public:
  explicit CRestoreDefaultsDlg(QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
};

class CSettingsDlg : public platform::ui::Dialog {
 public:
  explicit CSettingsDlg(std::string printer_name);

  CSettingsList& list() { return *list_; }
  CPrinterSettings& settings() { return settings_; }

  // The help viewer's parameter: ".hlp" (in lower case only) becomes
  // ".chm", then "::/" and the settings topic.
  static std::string HelpParameters(std::string help_file);

 protected:
  void OnInitDialog() override;
  void OnCommand(int id) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void RestoreDefaults();
  void ApplyChanges();
  void OpenHelp();

  std::string printer_name_;
  CPrinterSettings settings_;
  std::unique_ptr<CSettingsList> list_;
};
