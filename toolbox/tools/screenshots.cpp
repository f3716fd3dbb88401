// Renders each dialog of the toolbox on Qt's offscreen platform into PNG
// files, for the README and for checking that no text is cut:
//   OvqTbo-screenshots OUT_DIR
// It works in a throw-away state folder with the device model as the
// printer "Orvane", installed as `orvane install` installs it, so the
// calibration editor shows what a printer reports.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "common/printer/printer.h"
#include "e2e/sim_process.h"
#include "install/installer.h"
#include "platform/ui/dialog.h"
#include "toolbox/attention_dlg.h"
#include "toolbox/clean_dlg.h"
#include "toolbox/clean_prompt_dlg.h"
#include "toolbox/low_ribbon_dlg.h"
#include "toolbox/resources.h"
#include "toolbox/settings_dlg.h"

namespace {

constexpr char kPrinter[] = "Orvane";

void Store(const char* name, const std::string& text) {
  CPrinter printer(kPrinter);
  printer.PrinterDataSet(name,
                         std::span(reinterpret_cast<const BYTE*>(text.c_str()), text.size() + 1));
}

// Shows the dialog, lets `prepare` act on it once it is open, saves it and
// closes it. True when the file was written.
bool Shot(platform::ui::Dialog& dialog, const std::filesystem::path& file,
          std::function<void(platform::ui::Dialog&)> prepare = nullptr) {
  bool saved = false;
  platform::ui::SetModalObserverForTesting([&](QDialog& shown) {
    auto* d = dynamic_cast<platform::ui::Dialog*>(&shown);
    if (d == &dialog && prepare) prepare(*d);
    QApplication::processEvents();
    if (d == &dialog) saved = shown.grab().save(QString::fromStdString(file.string()));
    shown.done(platform::ui::kIdCancel);
  });
  dialog.DoModal();
  platform::ui::SetModalObserverForTesting(nullptr);
  std::printf("%s %s\n", saved ? "wrote" : "FAILED", file.c_str());
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out);
  const std::filesystem::path bin = std::filesystem::absolute(argv[0]).parent_path();
  ::setenv("ORVANE_BUILD_DIR", bin.parent_path().c_str(), 0);
  std::string tmpl = (std::filesystem::temp_directory_path() / "orvane-shots-XXXXXX").string();
  const std::string home = ::mkdtemp(tmpl.data());
  ::setenv("ORVANE_HOME", home.c_str(), 1);
  ::setenv("ORVANE_SPOOL_WORKER", "none", 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);

  int failures = 0;
  {
    e2e::SimProcess sim(home + "/sim");
    install::InstallOptions options;
    options.printer_name = kPrinter;
    options.port = sim.port();
    options.make_default = true;
    std::string error;
    if (!sim.ok() || !sim.Set("setting=3,5 setting=12,14") ||
        !install::InstallPrinter(install::PathsFromBinDir(bin.string()), options, nullptr,
                                 &error)) {
      std::fprintf(stderr, "cannot set up the device model: %s\n", error.c_str());
      std::filesystem::remove_all(home);
      return 1;
    }
    Store("CardCount", "1250");
    Store("RibbonInfo",
          "PartNumber=OR-K1000;OEMPartNumber=TV-800017-01;Grade=Standard;Type=1;Material=Resin;"
          "PercentRemaining=10;");
    Store("SecurityInfo", "OemSupplies=1;");
    toolbox::ToolboxProfile profile;
    profile.WriteString(kPrinter, "CleanCount", "200");
    profile.WriteString(kPrinter, "CleanRemind", "2");
    profile.WriteString(kPrinter, "RemindCount", "1000");

    CSettingsDlg settings(kPrinter);
    failures += !Shot(settings, out / "toolbox-calibration.png", [](platform::ui::Dialog& d) {
      auto& editor = static_cast<CSettingsDlg&>(d);
      editor.list().BeginEdit(0);  // the in-place editor with its up-down control
      if (editor.list().Editor()) editor.list().Editor()->setText("-3");
    });
    CRestoreDefaultsDlg restore;
    failures += !Shot(restore, out / "toolbox-restore-defaults.png");
    CCleanDlg clean(kPrinter, profile);
    failures += !Shot(clean, out / "toolbox-clean.png");
    CCleanPromptDlg prompt(kPrinter, profile);
    failures += !Shot(prompt, out / "toolbox-clean-prompt.png");
    CLowRibbonDlg low(kPrinter, profile);
    failures += !Shot(low, out / "toolbox-low-ribbon.png");
    CAttentionDlg attention(toolbox::IDS_CANNOT_COMMUNICATE);
    failures += !Shot(attention, out / "toolbox-attention.png");
  }
  std::filesystem::remove_all(home);
  return failures == 0 ? 0 : 1;
}
