// Where a job is sent again from after its despooler died: decided from
// the delivery record and the printer's counter.
#include "platform/spooler/job_delivery.h"

#include <gtest/gtest.h>

#include "platform/spooler/tests/spooler_fixture.h"

namespace spooler_test {
namespace {

using platform::spooler::Delivery;
using platform::spooler::ResumeCard;

// One row of the resume table. delivery is the stored record, count_now is the printer's counter
// at resume time (nullopt when it cannot be read), cards is the job's card count, next is the
// expected index of the first card to send again, and said is a fragment the explanation must
// contain.
struct ResumeCase {
  const char* what;
  Delivery delivery;
  std::optional<std::int64_t> count_now;
  int cards;
  int next;
  const char* said;
};

TEST(ResumeCard, SendsOnlyTheCardsThePrinterDidNotPrint) {
  // Each Delivery initializer reads {started, first_card, count_base, sending_card, accepted,
  // finished}, the fields the record test below checks. Worked rows: with base 40 and counter 41,
  // one card of this try printed, so 0 plus 1 gives next 1. A retry from card 1 with base 41 and
  // counter 42 gives 1 plus 1, which is 2.
  const ResumeCase cases[] = {
      {"killed before a byte went", {true, 0, 40, -1, false, false}, 40, 2, 0, "nothing of"},
      {"killed in the first card", {true, 0, 40, 0, false, false}, 40, 2, 0, "counted 0"},
      {"the first card counted, the second cut off",
       {true, 0, 40, 1, false, false},
       41,
       2,
       1,
       "sending from card 2"},
      {"every byte accepted, both counted", {true, 0, 40, 1, true, false}, 42, 2, 2, "complete"},
      {"a second try that started at card 2", {true, 1, 41, 1, false, false}, 42, 2, 2, "complete"},
      {"a counter that went back counts as none printed",
       {true, 0, 40, 0, false, false},
       3,
       1,
       0,
       "counted 0"},
      {"cards printed by others are not taken for ours",
       {true, 0, 40, 0, false, false},
       45,
       3,
       1,
       "sending from card 2"},
      {"no counter: the card being sent goes again",
       {true, 0, std::nullopt, 1, false, false},
       7,
       3,
       1,
       "card 2 is sent again"},
      {"no counter now", {true, 0, 40, 2, false, false}, std::nullopt, 3, 2, "may print twice"},
      {"no counter, all accepted: nothing again",
       {true, 0, std::nullopt, 2, true, false},
       std::nullopt,
       3,
       3,
       "nothing is sent again"},
  };
  for (const ResumeCase& c : cases) {
    std::string why;
    // The result is checked before the explanation, so a failing row reports its name along with
    // the whole explanation text.
    EXPECT_EQ(ResumeCard(c.delivery, c.count_now, c.cards, &why), c.next) << c.what;
    EXPECT_NE(why.find(c.said), std::string::npos) << c.what << ": " << why;
  }
}

class DeliveryRecord : public SpoolerTest {};

// Job 7's record is written one step at a time and read back through LoadDelivery after each step.
// A new BeginTry clears the base and acceptance left by the earlier try, and ForgetDelivery leaves
// started false again.
TEST_F(DeliveryRecord, EachStepIsKeptInTheStoreUntilTheJobGoes) {
  using namespace platform::spooler;
  EXPECT_FALSE(LoadDelivery(7).started);
  BeginTry(7, 1, 12);
  MarkSending(7, 2);
  Delivery d = LoadDelivery(7);
  EXPECT_TRUE(d.started);
  EXPECT_EQ(d.first_card, 1);
  EXPECT_EQ(d.count_base, 12);
  EXPECT_EQ(d.sending_card, 2);
  EXPECT_FALSE(d.accepted);
  MarkAccepted(7);
  MarkFinished(7);
  d = LoadDelivery(7);
  EXPECT_TRUE(d.accepted && d.finished);
  // A second try with no counter must leave count_base empty instead of keeping 12, and must reset
  // accepted.
  BeginTry(7, 2, std::nullopt);
  d = LoadDelivery(7);
  EXPECT_FALSE(d.count_base.has_value());
  EXPECT_FALSE(d.accepted);
  ForgetDelivery(7);
  EXPECT_FALSE(LoadDelivery(7).started);
}

}  // namespace
}  // namespace spooler_test
