// Renders each dialog of the status monitor on Qt's offscreen platform into
// PNG files, for the README and for checking that no text is cut:
//   OvqMon-screenshots OUT_DIR
// It works in a throw-away state folder with one printer, one queued job and
// the printer-data values the language monitor would store.
#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/printer/printer.h"
#include "platform/base/text.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/dialog.h"
#include "statusmon/error_dlg.h"

namespace {

constexpr char kPrinter[] = "Orvane";

bool MakePrinter(const std::string& home) {
  platform::WString driver = u"Orvane Card Printer";
  platform::WString path = platform::ToWide(home + "/libOvqNTdu.so");
  platform::WString help = platform::ToWide(home + "/orvane-help.html");
  platform::WString env = u"Linux";
  DRIVER_INFO_3W info{3,       driver.data(), env.data(), path.data(), path.data(),
                      nullptr, help.data(),   nullptr,    nullptr,     nullptr};
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&info))) return false;
  std::string port = "file:" + home + "/card.prn";
  platform::spooler::AddPort(port, "");
  platform::WString name = platform::ToWide(kPrinter), wport = platform::ToWide(port);
  PRINTER_INFO_2W printer{};
  printer.pPrinterName = name.data();
  printer.pPortName = wport.data();
  printer.pDriverName = driver.data();
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&printer));
  if (!h) return false;
  DOC_INFO_1W doc{const_cast<WCHAR*>(u"Badge"), nullptr, const_cast<WCHAR*>(u"RAW")};
  DWORD written = 0;
  bool queued = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc)) && StartPagePrinter(h) &&
                WritePrinter(h, "card", 4, &written) && EndPagePrinter(h) && EndDocPrinter(h);
  ClosePrinter(h);
  return queued;
}

// The shots: file name, "PrinterError" and "DeviceError" values. Code 100
// shows the password prompt, whose Cancel deletes the job: it comes last.
struct Shot {
  const char* file;
  const char* printer_error;
  const char* device_error;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out);
  std::string tmpl = (std::filesystem::temp_directory_path() / "orvane-shots-XXXXXX").string();
  const std::string home = ::mkdtemp(tmpl.data());
  ::setenv("ORVANE_HOME", home.c_str(), 1);
  ::setenv("ORVANE_SPOOL_WORKER", "none", 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  int failures = MakePrinter(home) ? 0 : 1;

  const Shot shots[] = {
      {"statusmon-card-jam.png", "21", "Device error 21: card jam at the print head"},
      {"statusmon-laminator-jam.png", "24", "Device error 24"},  // the longest remedy
      {"statusmon-password.png", "100", ""},
  };
  for (const Shot& shot : shots) {
    CPrinter printer(kPrinter);
    auto set = [&](const char* name, const std::string& text) {
      printer.PrinterDataSet(
          name, std::span(reinterpret_cast<const BYTE*>(text.c_str()), text.size() + 1));
    };
    set("PrinterError", shot.printer_error);
    set("DeviceError", shot.device_error);
    CErrorDlg popup(printer);
    bool saved = false;
    platform::ui::SetModalObserverForTesting([&](QDialog& dialog) {
      QApplication::processEvents();
      saved = dialog.grab().save(QString::fromStdString((out / shot.file).string()));
      dialog.done(platform::ui::kIdCancel);
    });
    CPrinterError error(shot.printer_error);
    popup.HandlePassword(error);  // the prompt for code 100
    if (!saved) popup.ShowError(error);
    platform::ui::SetModalObserverForTesting(nullptr);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", (out / shot.file).c_str());
    if (!saved) ++failures;
  }
  std::filesystem::remove_all(home);
  return failures == 0 ? 0 : 1;
}
