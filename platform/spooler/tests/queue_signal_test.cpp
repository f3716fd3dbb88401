// A follower of a printer's queue is woken by the queue's own changes and
// by no other printer's.
#include "platform/spooler/queue_signal.h"

#include <gtest/gtest.h>

#include "platform/spooler/tests/job_helpers.h"

namespace spooler_test {
namespace {

using platform::spooler::QueueWatch;

class QueueSignal : public SpoolerTest {};

TEST_F(QueueSignal, EachChangeOfTheJobWakesTheFollowerAndOthersDoNot) {
  // Administer access lets the steps pause and delete the job.
  HANDLE h = Open(PRINTER_ACCESS_ADMINISTER);
  QueueWatch watch(kPrinter);
  platform::spooler::SignalQueueChange("Another printer");
  // No wake within 50 ms shows that a signal for another printer does not reach this watch.
  EXPECT_FALSE(watch.Wait(50)) << "woken by another printer's queue";

  struct Step {
    const char* what;
    std::function<bool()> change;
  };
  DWORD job = 0;
  const Step steps[] = {
      {"a job queued", [&] { return (job = Print(h, "card")) != 0; }},
      {"the job paused", [&] { return SetJobW(h, job, 0, nullptr, JOB_CONTROL_PAUSE) != 0; }},
      {"a stored value",
       [&] {
         const BYTE one[] = {'1', 0};
         return SetPrinterDataA(h, "PrinterError", REG_BINARY, one, 2) == ERROR_SUCCESS;
       }},
      {"the job deleted", [&] { return SetJobW(h, job, 0, nullptr, JOB_CONTROL_DELETE) != 0; }},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(step.change()) << step.what;
    EXPECT_TRUE(watch.Wait(60000)) << step.what;
    // Drains further wakes from the same change so the next step's wait is satisfied only by its
    // own change.
    while (watch.Wait(0)) {
    }
  }
  ClosePrinter(h);
}

}  // namespace
}  // namespace spooler_test
