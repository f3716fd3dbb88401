// Every card printed exactly once whatever point of a job the despooler is
// killed at: a two-sided magnetic card (and a job of several copies), the
// despooler ending itself with SIGKILL at each stage of the job, or killed
// from outside at random moments. The keeper of `orvane spool-worker`
// starts it again, which finds out from the printer what printed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "e2e/card_job_fixture.h"
#include "platform/base/errors.h"
#include "platform/spooler/spooler.h"

namespace e2e {
namespace {

struct Stage {
  const char* kill_at;  // ORVANE_TEST_KILL_AT
  int copies;
  int print_ms;     // how long the model takes per card
  const char* log;  // what the job's log says about the next try
};

std::ostream& operator<<(std::ostream& out, const Stage& s) {
  return out << s.kill_at << " of " << s.copies << " cop" << (s.copies > 1 ? "ies" : "y")
             << (s.print_ms ? " (slow printing)" : "");
}

class KilledAtStage : public CardJobTest, public ::testing::WithParamInterface<Stage> {
 protected:
  int PrintMs() const override { return GetParam().print_ms; }
  void TearDown() override {
    ::unsetenv("ORVANE_TEST_KILL_AT");
    CardJobTest::TearDown();
  }
  std::string JobLog() { return PrinterLog(); }
};

TEST_P(KilledAtStage, EachCardPrintsOnce) {
  const Stage& stage = GetParam();
  ChildProcess print = StartPrint(stage.copies);
  ASSERT_TRUE(WaitQueued(1)) << print.Log();
  ::setenv("ORVANE_TEST_KILL_AT", stage.kill_at, 1);
  ChildProcess worker = StartWorker();
  ASSERT_EQ(worker.Wait(kJobMs), 0) << worker.Log();
  EXPECT_NE(JobLog().find("was killed by signal 9; starting it again"), std::string::npos)
      << "the despooler never reached " << stage.kill_at << ":\n"
      << JobLog();
  EXPECT_NE(JobLog().find(stage.log), std::string::npos) << JobLog();
  EXPECT_EQ(Queue().jobs, 0);
  EXPECT_EQ(sim_->CardCount(), stage.copies) << "the printer's counter";
  ExpectWholeCards(stage.copies);
  EXPECT_EQ(print.Wait(30000), 0) << print.Log();
  EXPECT_NE(print.Log().find("printed on \"Orvane\""), std::string::npos) << print.Log();
}

// In job order. With the model printing at once, a card is counted as its
// end arrives; with slow printing the card end comes before the count.
INSTANTIATE_TEST_SUITE_P(
    EveryStage, KilledAtStage,
    ::testing::Values(Stage{"before-send", 1, 0, "nothing of the last try had reached the printer"},
                      Stage{"mid-card", 1, 0, "the printer counted 0 card(s)"},
                      Stage{"card-end", 1, 0, "the printer counted 1 card(s)"},
                      Stage{"card-end", 1, 3000, "the printer counted 1 card(s)"},
                      Stage{"accepted", 1, 3000, "the printer counted 1 card(s)"},
                      Stage{"end-doc", 1, 0, "the printer counted 1 card(s)"},
                      Stage{"before-remove", 1, 0, "the printer had finished the job already"},
                      Stage{"mid-card@2", 2, 0,
                            "the printer counted 1 card(s) of the last try; sending from card 2"},
                      Stage{"card-end@1", 2, 3000,
                            "the printer counted 1 card(s) of the last try; sending from card 2"},
                      Stage{"card-end@2", 3, 0,
                            "the printer counted 2 card(s) of the last try; sending from card 3"},
                      Stage{"end-doc", 2, 0, "the printer counted 2 card(s)"}));

class HeldCard : public CardJobTest {};

// The printer runs out of cards while the whole card is in its buffer, and
// the despooler is killed as it waits at the status gate. The next one must
// not send the held card again: it waits for the error to be cleared, then
// finds the card counted.
TEST_F(HeldCard, ACardThePrinterHoldsInErrorIsNotSentAgain) {
  ASSERT_TRUE(sim_->Set("hopper=0"));
  ChildProcess print = StartPrint();
  ASSERT_TRUE(WaitQueued(1)) << print.Log();
  ChildProcess first = StartWorker();
  ASSERT_TRUE(WaitUntil([&] { return sim_->State().value("held_cards", 0) == 1; }, kJobMs))
      << first.Log();
  KillWorker(first);
  ChildProcess second = StartWorker();
  ASSERT_TRUE(WaitUntil(
      [&] { return Queue().note.find("to clear its error") != std::string::npos; }, kJobMs))
      << "the despooler did not wait for the printer";
  EXPECT_EQ(sim_->CardCount(), 0);
  ASSERT_TRUE(sim_->Set("hopper=100"));
  ASSERT_TRUE(sim_->Set("clear"));
  ASSERT_EQ(second.Wait(kJobMs), 0) << second.Log();
  EXPECT_EQ(Queue().jobs, 0);
  EXPECT_EQ(sim_->CardCount(), 1);
  ExpectTheWholeCard();
}

// A printer left in error (by an earlier job, say) may hold cards that
// print once it is cleared: a new job waits for that before it reads the
// counter its delivery record starts from.
TEST_F(HeldCard, ANewJobWaitsForThePrinterToClearItsError) {
  ASSERT_TRUE(sim_->Set("error=25"));
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSA admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>(kPrinter), &printer, &admin));
  const BYTE ribbon_out[] = {'2', '5', 0};  // as the last status poll left it
  ASSERT_EQ(SetPrinterDataA(printer, "DeviceError", REG_BINARY, ribbon_out, 3), ERROR_SUCCESS);
  ClosePrinter(printer);
  ChildProcess print = StartPrint();
  ASSERT_TRUE(WaitQueued(1)) << print.Log();
  ChildProcess worker = StartWorker();
  ASSERT_TRUE(WaitUntil(
      [&] { return Queue().note.find("clear its error (device error 25)") != std::string::npos; },
      kJobMs))
      << worker.Log() << PrinterLog();
  EXPECT_EQ(sim_->State().value("receiving_card", true), false);
  ASSERT_TRUE(sim_->Set("clear"));
  ASSERT_EQ(worker.Wait(kJobMs), 0) << worker.Log();
  EXPECT_EQ(sim_->CardCount(), 1);
  ExpectTheWholeCard();
}

class RandomKills : public CardJobTest {};

// Kills from outside at random moments, the keeper with its despooler, as
// `kill -9` of the program does; each time the next despooler goes on.
TEST_F(RandomKills, ACardNeverPrintsTwiceOrGoesMissing) {
  constexpr int kCopies = 3;
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_ms(200, 6000);
  ChildProcess print = StartPrint(kCopies);
  ASSERT_TRUE(WaitQueued(1)) << print.Log();
  for (int kill = 0; kill < 5 && Queue().jobs > 0; ++kill) {
    ChildProcess worker = StartWorker();
    const int delay = delay_ms(random);
    WaitUntil([&] { return !worker.Running(); }, delay);
    KillWorker(worker);
  }
  ChildProcess last = StartWorker();
  ASSERT_EQ(last.Wait(kJobMs), 0) << last.Log() << " (seed " << seed << ")";
  EXPECT_EQ(Queue().jobs, 0);
  EXPECT_EQ(sim_->CardCount(), kCopies) << "seed " << seed;
  ExpectWholeCards(kCopies);
}

}  // namespace
}  // namespace e2e
