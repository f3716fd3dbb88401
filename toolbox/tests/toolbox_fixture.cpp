/*
 * Implements the fixture and its scripted user: SetUp installs a modal observer that records each
 * dialog's template id and caption in `seen` and then runs `act`, which must end the dialog. The
 * helpers store printer data, edit or clear profile entries, and read back queued spool jobs with
 * their spooled bytes. SetUp blocks the spool worker and fixes the clock before it adds the
 * printer. TearDown removes the observer first, because the observer captures `this` and would
 * otherwise be called after the fixture is gone.
 */
#include "toolbox/tests/toolbox_fixture.h"

#include <QAbstractButton>
#include <QSettings>
#include <fstream>
#include <sstream>

#include "platform/base/text.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/spooler.h"

namespace toolbox_test {

// The reference form of dynamic_cast throws std::bad_cast when the dialog is not a
// platform::ui::Dialog, so Press works only on template dialogs.
platform::ui::Dialog& AsDialog(QDialog& dialog) {
  return dynamic_cast<platform::ui::Dialog&>(dialog);
}

void Escape(QDialog& dialog) { dialog.reject(); }

void Press(QDialog& dialog, int id) {
  auto* button = AsDialog(dialog).ItemAs<QAbstractButton>(id);
  if (!button) {
    ADD_FAILURE() << "no button " << id;
    dialog.done(-1);  // the test goes on instead of waiting forever
    return;
  }
  button->click();
}

void ToolboxTest::SetUp() {
  testing_support::QtApp();
  no_worker_ = std::make_unique<testing_support::NoSpoolWorker>();
  scoped_clock_ = std::make_unique<platform::ScopedClock>(clock);
  profile_ = std::make_unique<toolbox::ToolboxProfile>();
  AddPrinter(kPrinter);
  act = [](QDialog& d) { Press(d, platform::ui::kIdOk); };
  // A dialog that is not a template dialog is recorded with template id 0, and its caption is
  // still kept.
  platform::ui::SetModalObserverForTesting([this](QDialog& dialog) {
    auto* d = dynamic_cast<platform::ui::Dialog*>(&dialog);
    seen.push_back({d ? d->Template().id : 0, dialog.windowTitle().toStdString()});
    act(dialog);
  });
}

void ToolboxTest::TearDown() {
  platform::ui::SetModalObserverForTesting(nullptr);
  scoped_clock_.reset();
  no_worker_.reset();
}

void ToolboxTest::AddPrinter(const std::string& name) {
  testing_support::AddFilePrinter(home.path(), name, home.path() + "/driver/orvane.hlp");
}

void ToolboxTest::SetValue(const std::string& name, const std::string& text,
                           const std::string& printer) {
  testing_support::StoreValue(printer, name, text);
}

void ToolboxTest::RemoveEntry(const std::string& entry, const std::string& printer) {
  // Edits the INI file through QSettings directly, without the profile's lock, under the same
  // escaped section key the profile uses.
  QSettings settings(QString::fromStdString(profile().path()), QSettings::IniFormat);
  settings.remove(QString::fromStdString(toolbox::SectionKey(printer) + "/" + entry));
}

void ToolboxTest::DeleteValue(const std::string& name, const std::string& printer) {
  HANDLE h = nullptr;
  // Opens with PRINTER_ALL_ACCESS, because deleting printer data needs administer rights that the
  // default access does not give.
  PRINTER_DEFAULTSA full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterA(printer.c_str(), &h, &full));
  DeletePrinterDataA(h, name.c_str());
  ClosePrinter(h);
}

std::vector<ToolboxTest::Job> ToolboxTest::Jobs(const std::string& printer) {
  std::vector<Job> out;
  HANDLE h = nullptr;
  // An unknown printer gives an empty list rather than a test failure.
  if (!OpenPrinterA(printer.c_str(), &h, nullptr)) return out;
  DWORD needed = 0, count = 0;
  // The first call, with no buffer, only reports the byte count in `needed`. The second fills the
  // buffer with up to 100 level-1 job records, starting at the first job.
  EnumJobsW(h, 0, 100, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (needed && EnumJobsW(h, 0, 100, 1, buffer.data(), needed, &needed, &count)) {
    const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      // A spool file that cannot be opened gives empty bytes for that job.
      std::ifstream file(platform::spooler::SpoolFilePath(jobs[i].JobId), std::ios::binary);
      std::stringstream bytes;
      bytes << file.rdbuf();
      out.push_back(
          {platform::ToUtf8(jobs[i].pDocument), platform::ToUtf8(jobs[i].pDatatype), bytes.str()});
    }
  }
  ClosePrinter(h);
  return out;
}

}  // namespace toolbox_test
