// One despooler per printer, and printers do not wait for each other: two
// printers on two device models print their cards at the same time.
#include <gtest/gtest.h>

#include <memory>

#include "e2e/card_job_fixture.h"

namespace e2e {
namespace {

class ParallelPrinters : public CardJobTest {
 protected:
  static constexpr char kSecond[] = "Second";
  // Slow printing keeps each despooler busy long enough to be seen.
  int PrintMs() const override { return 3000; }
  void SetUp() override {
    CardJobTest::SetUp();
    second_ = std::make_unique<SimProcess>(Path("sim2"), PrintMs());
    ASSERT_TRUE(second_->ok()) << "the second device model did not start";
    std::string error;
    ASSERT_TRUE(Install(kSecond, second_->port(), &error)) << error;
  }
  void TearDown() override {
    second_.reset();
    CardJobTest::TearDown();
  }
  std::unique_ptr<SimProcess> second_;
};

TEST_F(ParallelPrinters, EachPrinterHasItsOwnDespoolerAndBothPrintAtOnce) {
  ChildProcess print_first = StartPrint(1, kPrinter), print_second = StartPrint(1, kSecond);
  ASSERT_TRUE(WaitQueued(1)) << print_first.Log();
  ASSERT_TRUE(e2e::WaitQueued(kSecond, 1, 30000)) << print_second.Log();
  ChildProcess first = StartWorker(kPrinter), second = StartWorker(kSecond);
  EXPECT_TRUE(WaitUntil(
      [&] { return DespoolerProcess(kPrinter) > 0 && DespoolerProcess(kSecond) > 0; }, kJobMs))
      << "one printer's despooler waited for the other's";
  ASSERT_EQ(first.Wait(kJobMs), 0) << first.Log();
  ASSERT_EQ(second.Wait(kJobMs), 0) << second.Log();
  EXPECT_EQ(sim_->CardCount(), 1);
  EXPECT_EQ(second_->CardCount(), 1);
  EXPECT_EQ(print_first.Wait(30000), 0) << print_first.Log();
  EXPECT_EQ(print_second.Wait(30000), 0) << print_second.Log();
}

}  // namespace
}  // namespace e2e
