/*
 * Backs the monitor tests. SetUp installs a manual clock, a spooler that never despools (so queued
 * jobs stay), the printer Desk, and a hook that records each modal dialog as a Seen entry before
 * running act. TearDown undoes these in reverse order. The helpers talk to the spooler directly to
 * queue jobs, list them, and store and read back printer values.
 */
#include "statusmon/tests/monitor_fixture.h"

#include <QAbstractButton>

#include "statusmon/password_dlg.h"
#include "statusmon/resources.h"

namespace statusmon_test {

void Press(QDialog& dialog, int id) {
  // Only template dialogs carry item ids, so any other dialog fails the test.
  auto* d = dynamic_cast<platform::ui::Dialog*>(&dialog);
  ASSERT_NE(d, nullptr);
  auto* button = d->ItemAs<QAbstractButton>(id);
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

void MonitorTest::SetUp() {
  testing_support::QtApp();
  no_worker_ = std::make_unique<testing_support::NoSpoolWorker>();
  scoped_clock_ = std::make_unique<platform::ScopedClock>(clock);
  AddPrinter(kPrinter, home.path() + "/driver/orvane.hlp");
  act = [](QDialog& d) { Press(d, platform::ui::kIdOk); };
  platform::ui::SetModalObserverForTesting([this](QDialog& dialog) {
    auto* d = dynamic_cast<platform::ui::Dialog*>(&dialog);
    ASSERT_NE(d, nullptr);
    Seen s;
    s.caption = dialog.windowTitle().toStdString();
    // The password prompt is recognised by its type; every other dialog is read as the error
    // pop-up.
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
    // act runs only after the dialog's texts are captured.
    act(dialog);
  });
}

// The hook is removed first, so no later dialog reaches a finished test.
void MonitorTest::TearDown() {
  platform::ui::SetModalObserverForTesting(nullptr);
  scoped_clock_.reset();
  no_worker_.reset();
}

void MonitorTest::AddPrinter(const std::string& name, const std::string& help_file) {
  testing_support::AddFilePrinter(home.path(), name, help_file);
}

DWORD MonitorTest::QueueJob(const std::string& printer) {
  HANDLE h = nullptr;
  EXPECT_TRUE(OpenPrinterA(printer.c_str(), &h, nullptr));
  // Queues a four-byte RAW document; StartDocPrinterW's job id is returned as is, including 0 when
  // it fails.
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
  // Lists at most 100 jobs, and a first call with no buffer reports the size needed.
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
  // Stored as the language monitor stores its texts: with the terminator.
  testing_support::StoreValue(printer, name, text);
}

bool MonitorTest::Stored(const std::string& name, std::string* bytes, const std::string& printer) {
  HANDLE h = nullptr;
  if (!OpenPrinterA(printer.c_str(), &h, nullptr)) return false;
  DWORD type = 0, needed = 0;
  DWORD rc = GetPrinterDataA(h, name.c_str(), &type, nullptr, 0, &needed);
  // Either answer to the size-only call counts as finding the value.
  bool found = rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
  if (found) {
    bytes->assign(needed, '\0');
    found = GetPrinterDataA(h, name.c_str(), &type, reinterpret_cast<BYTE*>(bytes->data()), needed,
                            &needed) == ERROR_SUCCESS;
    // Trimmed to the size that the second call reports.
    bytes->resize(needed);
  }
  ClosePrinter(h);
  return found;
}

}  // namespace statusmon_test
