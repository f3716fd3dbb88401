// The status monitor against the real store, spooler, language monitor and
// device model: a card jam during a job opens the pop-up with its texts,
// clearing the jam closes it by itself, and the card prints once.
#include <QDialog>
#include <QTimer>
#include <cstdlib>

#include "e2e/card_job_fixture.h"
#include "platform/ui/dialog.h"
#include "statusmon/resources.h"
#include "statusmon/status_mon_app.h"
#include "testing/qt_app.h"

namespace e2e {
namespace {

// The model's error number 13 is a jam the language monitor reports as
// printer code 21, "Card Jam".
constexpr char kJam[] = "error=13";
constexpr char kJamCode[] = "21";

class StatusMonitorOnTheDeviceModel : public CardJobTest {
 protected:
  void TearDown() override {
    platform::ui::SetModalObserverForTesting(nullptr);
    CardJobTest::TearDown();
  }
};

TEST_F(StatusMonitorOnTheDeviceModel, AJamShowsThePopUpUntilItIsCleared) {
  // The document start of `orvane print` launches a monitor of its own; with
  // no display it ends at once, so the one under test holds the printer.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) ::unsetenv(name);
  ChildProcess print = StartPrint();
  testing_support::QtApp();
  ASSERT_TRUE(WaitQueued(1)) << print.Log();
  ASSERT_TRUE(sim_->Set(kJam));
  ChildProcess worker = StartWorker();
  ASSERT_TRUE(WaitUntil([&] { return Stored("PrinterError") == kJamCode; }, 30000))
      << "PrinterError " << Stored("PrinterError") << "; " << worker.Log();
  EXPECT_EQ(sim_->CardCount(), 0);

  std::vector<std::string> titles;
  std::string device_error;
  bool forced = false;
  platform::ui::SetModalObserverForTesting([&](QDialog& dialog) {
    auto& d = static_cast<platform::ui::Dialog&>(dialog);
    titles.push_back(d.ItemText(statusmon::IDC_TITLE));
    device_error = d.ItemText(statusmon::IDC_DEVICE_ERROR);
    // The user fixes the printer; the pop-up must notice on its own.
    ASSERT_TRUE(sim_->Set("clear"));
    QTimer::singleShot(60000, &dialog, [&] {
      forced = true;
      dialog.done(platform::ui::kIdOk);
    });
  });
  CStatusMonApp monitor;
  EXPECT_EQ(monitor.Run({"-p" + std::string(kPrinter)}), 0);  // returns once the queue is empty

  EXPECT_EQ(titles, std::vector<std::string>{"Card Jam"});
  EXPECT_EQ(device_error, "13");
  EXPECT_FALSE(forced) << "the pop-up did not close when the jam was cleared";
  EXPECT_EQ(worker.Wait(kJobMs), 0) << worker.Log();
  EXPECT_EQ(Queue().jobs, 0);
  EXPECT_EQ(sim_->CardCount(), 1);
  ExpectTheWholeCard();
  print.Wait(30000);
}

}  // namespace
}  // namespace e2e
