// A job deleted from the queue while nobody is sending it goes at once: the
// program following it sees it gone between two looks, as a printed job
// goes. What it says must come from how the job ended, not from its absence.
#include <gtest/gtest.h>

#include <string>

#include "e2e/card_job_fixture.h"

namespace e2e {
namespace {

class JobEnding : public CardJobTest {};

TEST_F(JobEnding, OrvanePrintSaysAJobDeletedWhileQueuedWasCancelled) {
  ChildProcess print = StartPrint();
  ASSERT_TRUE(WaitQueued(1)) << print.Log();
  ChildProcess cancel(Orvane(), {"cancel", "--printer", kPrinter}, Path("cancel.log"));
  ASSERT_EQ(cancel.Wait(30000), 0) << cancel.Log();
  EXPECT_EQ(print.Wait(kJobMs), 130) << print.Log();
  EXPECT_NE(print.Log().find("was cancelled"), std::string::npos) << print.Log();
  EXPECT_EQ(print.Log().find("printed"), std::string::npos) << print.Log();
  // Nothing is left to print: a despooler started now sends no card.
  ChildProcess worker = StartWorker();
  EXPECT_EQ(worker.Wait(kJobMs), 0) << worker.Log();
  EXPECT_EQ(sim_->CardCount(), 0);
}

}  // namespace
}  // namespace e2e
