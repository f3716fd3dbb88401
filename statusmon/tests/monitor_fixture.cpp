#include "statusmon/tests/monitor_fixture.h"

#include <QAbstractButton>

#include "statusmon/password_dlg.h"
#include "statusmon/resources.h"

namespace statusmon_test {

void Press(QDialog& dialog, int id) {
  auto* d = dynamic_cast<platform::ui::Dialog*>(&dialog);
  ASSERT_NE(d, nullptr);
  auto* button = d->ItemAs<QAbstractButton>(id);
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

void MonitorTest::SetUp() {
  testing_support::QtApp();
  if (const char* w = std::getenv("ORVANE_SPOOL_WORKER")) {
    old_worker_ = w;
    had_worker_ = true;
  }
  ::setenv("ORVANE_SPOOL_WORKER", "none", 1);
  scoped_clock_ = std::make_unique<platform::ScopedClock>(clock);
  AddPrinter(kPrinter, home.path() + "/driver/orvane.hlp");
  act = [](QDialog& d) { Press(d, platform::ui::kIdOk); };
  platform::ui::SetModalObserverForTesting([this](QDialog& dialog) {
    auto* d = dynamic_cast<platform::ui::Dialog*>(&dialog);
    ASSERT_NE(d, nullptr);
    Seen s;
    s.caption = dialog.windowTitle().toStdString();
    if (dynamic_cast<CPasswordDlg*>(&dialog)) {
      s.kind = "password";
    } else {
      s.kind = "error";
      s.title = d->ItemText(statusmon::IDC_TITLE);
      s.description = d->ItemText(statusmon::IDC_DESCRIPTION);
      s.remedy = d->ItemText(statusmon::IDC_REMEDY);
      s.device_error = d->ItemText(statusmon::IDC_DEVICE_ERROR);
    }
    seen.push_back(s);
    act(dialog);
  });
}

void MonitorTest::TearDown() {
  platform::ui::SetModalObserverForTesting(nullptr);
  scoped_clock_.reset();
  if (had_worker_) {
    ::setenv("ORVANE_SPOOL_WORKER", old_worker_.c_str(), 1);
  } else {
    ::unsetenv("ORVANE_SPOOL_WORKER");
  }
}

void MonitorTest::AddPrinter(const std::string& name, const std::string& help_file) {
  platform::WString driver = platform::ToWide("Orvane " + name);
  platform::WString path = platform::ToWide(home.path() + "/driver/libOvqNTdu.so");
  platform::WString help = platform::ToWide(help_file);
  platform::WString env = u"Linux";
  DRIVER_INFO_3W info{3,       driver.data(), env.data(), path.data(), path.data(),
                      nullptr, help.data(),   nullptr,    nullptr,     nullptr};
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&info)));

  std::string port = "file:" + home.path() + "/" + name + ".prn";
  platform::spooler::AddPort(port, "");
  platform::WString wname = platform::ToWide(name), wport = platform::ToWide(port);
  PRINTER_INFO_2W printer{};
  printer.pPrinterName = wname.data();
  printer.pPortName = wport.data();
  printer.pDriverName = driver.data();
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&printer));
  ASSERT_NE(h, nullptr);
  ClosePrinter(h);
}

DWORD MonitorTest::QueueJob(const std::string& printer) {
  HANDLE h = nullptr;
  EXPECT_TRUE(OpenPrinterA(printer.c_str(), &h, nullptr));
  DOC_INFO_1W doc{const_cast<WCHAR*>(u"Card"), nullptr, const_cast<WCHAR*>(u"RAW")};
  DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc));
  DWORD written = 0;
  EXPECT_TRUE(job && StartPagePrinter(h) && WritePrinter(h, "card", 4, &written) &&
              EndPagePrinter(h) && EndDocPrinter(h));
  ClosePrinter(h);
  return job;
}

std::vector<DWORD> MonitorTest::Jobs(const std::string& printer) {
  std::vector<DWORD> ids;
  HANDLE h = nullptr;
  if (!OpenPrinterA(printer.c_str(), &h, nullptr)) return ids;
  DWORD needed = 0, count = 0;
  EnumJobsW(h, 0, 100, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (needed && EnumJobsW(h, 0, 100, 1, buffer.data(), needed, &needed, &count)) {
    const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) ids.push_back(jobs[i].JobId);
  }
  ClosePrinter(h);
  return ids;
}

void MonitorTest::SetValue(const std::string& name, const std::string& text,
                           const std::string& printer) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSA full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterA(printer.c_str(), &h, &full));
  // Stored as the language monitor stores its texts: with the terminator.
  EXPECT_EQ(
      SetPrinterDataA(h, name.c_str(), REG_BINARY, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>(text.size() + 1)),
      ERROR_SUCCESS);
  ClosePrinter(h);
}

bool MonitorTest::Stored(const std::string& name, std::string* bytes, const std::string& printer) {
  HANDLE h = nullptr;
  if (!OpenPrinterA(printer.c_str(), &h, nullptr)) return false;
  DWORD type = 0, needed = 0;
  DWORD rc = GetPrinterDataA(h, name.c_str(), &type, nullptr, 0, &needed);
  bool found = rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
  if (found) {
    bytes->assign(needed, '\0');
    found = GetPrinterDataA(h, name.c_str(), &type, reinterpret_cast<BYTE*>(bytes->data()), needed,
                            &needed) == ERROR_SUCCESS;
    bytes->resize(needed);
  }
  ClosePrinter(h);
  return found;
}

}  // namespace statusmon_test
