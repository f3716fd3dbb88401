// The despooler killed in the middle of a card: the job stays queued, the
// next despooler sends it again from its start, and the printer prints the
// card exactly once.
#include <gtest/gtest.h>

#include "e2e/card_job_fixture.h"

namespace e2e {
namespace {

class DespoolerKill : public CardJobTest {
 protected:
  // Queues the card and kills the first despooler once the printer is
  // receiving it.
  void KillFirstWorkerMidCard() {
    print_ = StartPrint();
    ASSERT_TRUE(WaitQueued(1)) << print_.Log();
    ChildProcess first = StartWorker();
    ASSERT_TRUE(WaitUntil([&] { return sim_->State().value("receiving_card", false); }, 30000))
        << "the card never started arriving: " << first.Log();
    first.Kill();
  }

  ChildProcess print_;
};

TEST_F(DespoolerKill, TheJobStaysQueuedWithNoCardPrinted) {
  ASSERT_NO_FATAL_FAILURE(KillFirstWorkerMidCard());
  EXPECT_EQ(Queue().jobs, 1) << "the job went with the killed worker";
  EXPECT_EQ(sim_->CardCount(), 0);
  EXPECT_EQ(sim_->CardFiles(), 0);
}

// The model drops (and counts) the card cut off with the killed worker's
// connection, so the resent card is the only one printed.
TEST_F(DespoolerKill, TheNextWorkerSendsTheJobAgainAndTheCardPrintsOnce) {
  ASSERT_NO_FATAL_FAILURE(KillFirstWorkerMidCard());
  ChildProcess second = StartWorker();
  ASSERT_EQ(second.Wait(kJobMs), 0) << second.Log();
  EXPECT_EQ(Queue().jobs, 0);
  EXPECT_EQ(sim_->CardCount(), 1);
  ExpectTheWholeCard();
  EXPECT_EQ(sim_->State().value("held_cards", -1), 0);
  EXPECT_EQ(sim_->State().value("cards_cut_off", -1), 1);
  EXPECT_EQ(Stored("PrinterError"), "1");
  EXPECT_EQ(print_.Wait(30000), 0) << print_.Log();
}

}  // namespace
}  // namespace e2e
