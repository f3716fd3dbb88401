// The despooler killed in the middle of a card: the job stays queued, the
// next despooler sends it again from its start, and the printer prints the
// card exactly once.
#include <gtest/gtest.h>
#include <signal.h>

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
    KillWorker(first);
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

// The whole despooler killed (its keeper with it, as `kill -9` of the
// program does): the next command that looks at the queue starts another,
// which finds the card was cut off and sends it once.
TEST_F(DespoolerKill, TheNextCommandThatLooksAtTheQueueStartsANewDespooler) {
  ASSERT_NO_FATAL_FAILURE(KillFirstWorkerMidCard());
  SpoolWorkerFromNowOn(Orvane());
  ChildProcess jobs(Orvane(), {"jobs", "--printer", kPrinter}, Path("jobs.log"));
  ASSERT_EQ(jobs.Wait(30000), 0) << jobs.Log();
  // Watched on the printer: listing the queue here would start one too.
  ASSERT_TRUE(WaitUntil([&] { return sim_->CardCount() == 1; }, kJobMs));
  EXPECT_TRUE(WaitUntil([&] { return Queue().jobs == 0; }, 30000));
  ExpectTheWholeCard();
  EXPECT_EQ(print_.Wait(30000), 0) << print_.Log();
}

// The user's case: `orvane print` follows its job while its despooler is
// killed with its keeper; the waiting command starts a new one and the
// card prints once.
TEST_F(DespoolerKill, TheWaitingPrintStartsANewDespooler) {
  SpoolWorkerFromNowOn(Orvane());
  print_ = StartPrint();
  ASSERT_TRUE(WaitUntil([&] { return sim_->State().value("receiving_card", false); }, 30000))
      << print_.Log();
  const pid_t despooler = DespoolerProcess(kPrinter);
  ASSERT_GT(despooler, 0);
  const pid_t keeper = ParentOf(despooler);
  ASSERT_GT(keeper, 1);
  ASSERT_EQ(::kill(keeper, SIGKILL), 0);
  ASSERT_TRUE(WaitUntil([&] { return ::kill(despooler, 0) != 0; }, 10000))
      << "the despooler outlived its keeper";
  EXPECT_EQ(print_.Wait(kJobMs), 0) << print_.Log();
  EXPECT_EQ(Queue().jobs, 0);
  EXPECT_EQ(sim_->CardCount(), 1);
  ExpectTheWholeCard();
  EXPECT_EQ(sim_->State().value("cards_cut_off", -1), 1);
}

}  // namespace
}  // namespace e2e
