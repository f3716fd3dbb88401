// Every fault of the device model during a two-sided magnetic card: the job
// either finishes on its own or is held with the printer's status values
// stored until the fault goes, and in the end exactly one card is printed.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "e2e/card_job_fixture.h"

namespace e2e {
namespace {

struct Held {
  const char* device_error;   // "DeviceError": the printer's own number
  const char* printer_error;  // "PrinterError": the code the status monitor shows
};

struct Fault {
  const char* name;
  const char* set;  // the model's KEY=VALUE changes
  bool mid_card;    // set once the card is arriving, else before the job starts
  std::optional<Held> held;
  const char* release;  // what puts the model right again
  int cut_off = 0;      // cards the model drops half-received
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

std::string FaultName(const ::testing::TestParamInfo<Fault>& info) { return info.param.name; }

class PrinterFaults : public CardJobTest, public ::testing::WithParamInterface<Fault> {
 protected:
  // Waits for a status poll made after now: the value is forgotten and must
  // come back twice, since a poll already under way may store it once.
  bool WaitForFreshPoll(const std::string& value, const std::string& expected) {
    for (int round = 0; round < 2; ++round) {
      Forget(value);
      if (!WaitUntil([&] { return Stored(value) == expected; }, 30000)) return false;
    }
    return true;
  }
};

TEST_P(PrinterFaults, TheCardPrintsOnceAndTheStatusValuesTellWhy) {
  const Fault& f = GetParam();
  ChildProcess print = StartPrint();
  ASSERT_TRUE(WaitQueued(1)) << print.Log();
  if (!f.mid_card) {
    ASSERT_TRUE(sim_->Set(f.set));
  }
  ChildProcess worker = StartWorker();
  if (f.mid_card) {
    ASSERT_TRUE(WaitUntil([&] { return sim_->State().value("receiving_card", false); }, 30000))
        << worker.Log();
    ASSERT_TRUE(sim_->Set(f.set));
  }
  if (f.held) {
    ASSERT_TRUE(WaitForFreshPoll("DeviceError", f.held->device_error))
        << "DeviceError " << Stored("DeviceError") << "; " << worker.Log();
    // The device number is stored first, the code right after it.
    EXPECT_TRUE(WaitUntil([&] { return Stored("PrinterError") == f.held->printer_error; }, 30000))
        << "PrinterError " << Stored("PrinterError");
    EXPECT_EQ(Queue().jobs, 1);
    EXPECT_EQ(sim_->CardCount(), 0) << "printed while the printer said no";
    EXPECT_TRUE(worker.Running()) << "the job was given up: " << worker.Log();
    ASSERT_TRUE(sim_->Set(f.release));
  }
  const int code = worker.Wait(kJobMs);
  ASSERT_TRUE(sim_->Set(f.release));
  EXPECT_EQ(code, 0) << worker.Log();
  EXPECT_EQ(Queue().jobs, 0);
  EXPECT_EQ(sim_->CardCount(), 1);
  ExpectTheWholeCard();
  EXPECT_EQ(sim_->State().value("cards_cut_off", -1), f.cut_off);
  EXPECT_EQ(Stored("PrinterError"), "1");
  print.Wait(30000);
}

// Error 25 is a card eject error (code 42); busy is no error at all but
// holds the data as well.
INSTANTIATE_TEST_SUITE_P(
    EveryFault, PrinterFaults,
    ::testing::Values(
        Fault{"ErrorMidCard", "error=25", true, Held{"25", "42"}, "clear"},
        Fault{"Busy", "busy=1", true, Held{"0", "1"}, "busy=off"},
        Fault{"NoAnswer", "answer=none", true, std::nullopt, "answer=normal"},
        Fault{"LateAnswer", "answer=late late-ms=3500", true, std::nullopt, "answer=normal"},
        Fault{"Noise", "answer=noise", true, std::nullopt, "answer=normal"},
        Fault{"ShortAnswer", "answer=short", true, std::nullopt, "answer=normal"},
        // The connection drops 60000 bytes into the job, inside the front.
        Fault{"DroppedConnection", "disconnect-after=60000", false, std::nullopt, "clear", 1}),
    FaultName);

}  // namespace
}  // namespace e2e
