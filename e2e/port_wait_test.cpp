// A port that cannot be had for a while is waited for, never reported as
// the end of the job: `orvane print` says what it waits for and finishes
// once the card is out.
#include <gtest/gtest.h>

#include <memory>

#include "e2e/card_job_fixture.h"
#include "platform/ports/port_lock.h"

namespace e2e {
namespace {

class PortWait : public CardJobTest {};

TEST_F(PortWait, OrvanePrintSaysItWaitsForTheBusyPortAndTheCardPrintsOnce) {
  // Another user of the port holds it, as a long status read would.
  DWORD error = 0;
  auto other_user = std::make_unique<platform::ports::PortLock>(
      platform::ports::PortLock::Acquire(sim_->port(), error));
  ASSERT_TRUE(other_user->held()) << error;
  SpoolWorkerFromNowOn(Orvane());
  ChildProcess print = StartPrint();
  ASSERT_TRUE(WaitUntil(
      [&] { return print.Log().find("waiting for the port: ") != std::string::npos; }, 60000))
      << print.Log() << PrinterLog();
  EXPECT_TRUE(print.Running()) << print.Log();
  other_user.reset();
  EXPECT_EQ(print.Wait(kJobMs), 0) << print.Log();
  EXPECT_NE(print.Log().find("Card printed"), std::string::npos) << print.Log();
  EXPECT_EQ(print.Log().find("could not be sent"), std::string::npos) << print.Log();
  EXPECT_EQ(sim_->CardCount(), 1);
  ExpectTheWholeCard();
}

}  // namespace
}  // namespace e2e
