// The model's card flow: printing time, held cards, real error conditions,
// bad data, cancel, cleaning and dropped connections.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/base/clock.h"
#include "sim/printer.h"
#include "sim/tests/sim_test_util.h"
#include "testing/temp_home.h"

namespace sim {
namespace {

using namespace sim::testing;

Bytes Card() {
  std::vector<int> d(768, 0);
  for (int x = 300; x < 320; ++x) d[x] = 9;
  return SimpleCard(Record(d, 4));
}

class FlowTest : public ::testing::Test {
 protected:
  Printer Make(PrinterState s = {}, std::uint32_t print_ms = 0) {
    return Printer(std::move(s), {home_.path(), "", print_ms});
  }
  // Busy, Error, Print and Count of a status answer.
  static std::string Status(Printer& p) {
    const std::string a = Ask(p, "Nr");
    return Field(a, 0) + " " + Field(a, 1) + " " + Field(a, 3) + " " + Field(a, 5);
  }
  testing_support::TempHome home_;
  platform::ManualClock clock_;
  platform::ScopedClock scoped_{clock_};
};

TEST_F(FlowTest, PrintingTakesItsTimeAndTheOneCardBufferMakesItBusy) {
  Printer p = Make({}, 1000);
  Feed(p, Card());
  EXPECT_EQ(Status(p), "0 0 1 0");  // printing, buffer free
  Feed(p, Card());
  EXPECT_EQ(Status(p), "1 0 1 0");  // second card waits: busy
  clock_.Advance(1000);
  EXPECT_EQ(Status(p), "0 0 1 1");
  clock_.Advance(999);
  EXPECT_EQ(Status(p), "0 0 1 1");
  clock_.Advance(1);
  EXPECT_EQ(Status(p), "0 0 0 2");
}

TEST_F(FlowTest, RealConditionsRaiseErrorsAndHoldTheCardUntilCleared) {
  struct Case {
    const char* what;
    void (*setup)(PrinterState&);
    Bytes card;
    const char* status;  // busy error print count while held (the buffer is full)
    const char* fix_key;
    const char* fix_value;
  };
  const Bytes two_sided = CardStart() + Ribbon(2, 127) +
                          PanelBlock('3', 0, 0, Record(std::vector<int>(768, 1))) + Flip() +
                          PanelBlock('3', 0, 0, Record(std::vector<int>(768, 1))) + CardEnd();
  const Bytes magnetic =
      CardStart() + Block(MagTrack(3, 210, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x04})) + CardEnd();
  const Case cases[] = {
      {"hopper empty", [](PrinterState& s) { s.hopper = 0; }, Card(), "1 76 0 0", "hopper", "5"},
      {"ribbon out", [](PrinterState& s) { s.ribbon_panels_left = 0; }, Card(), "1 25 0 0",
       "ribbon-percent", "100"},
      {"no flipper", [](PrinterState& s) { s.flipper = false; }, two_sided, "1 45 0 0", "flipper",
       "1"},
      {"no encoder", [](PrinterState& s) { s.mag = false; }, magnetic, "1 31 0 0", "mag", "1"},
      {"cover open", [](PrinterState& s) { s.cover_open = true; }, Card(), "1 0 29 0", "cover",
       "0"},
  };
  for (const auto& c : cases) {
    PrinterState s;
    c.setup(s);
    Printer p = Make(s);
    Feed(p, c.card);
    EXPECT_EQ(Status(p), c.status) << c.what;
    // Held: a second card waits behind it, nothing is lost.
    Feed(p, Card());
    EXPECT_EQ(p.held_cards(), 2u) << c.what;
    std::string error;
    ASSERT_TRUE(p.Set(c.fix_key, c.fix_value, error)) << c.what;
    Feed(p, Cmd("B1"));  // the Resume button
    EXPECT_EQ(Status(p), "0 0 0 2") << c.what;
  }
}

TEST_F(FlowTest, RibbonRunsDownPanelByPanel) {
  PrinterState s;
  s.ribbon_capacity = 3;
  s.ribbon_panels_left = 3;
  Printer p = Make(s);
  const char* expected[] = {"67", "34", "0"};
  for (const char* percent : expected) {
    Feed(p, Card());
    EXPECT_EQ(Field(Ask(p, "NR"), 5), percent);
  }
  Feed(p, Card());
  EXPECT_EQ(Status(p), "1 25 0 3");
}

TEST_F(FlowTest, BadDataDropsOnlyTheBadCard) {
  Printer p = Make();
  Feed(p, Card());
  // A panel block whose records are cut short by a stray byte.
  Bytes bad =
      CardStart() + Ribbon(2, 127) + Block(Cmd("C3,0,0,0;") + Bytes{0x8D} + Cmd("c")) + CardEnd();
  Feed(p, bad);
  EXPECT_EQ(Status(p), "0 1 0 1");
  Feed(p, Card());  // received while in error: held, not lost
  EXPECT_EQ(Status(p), "1 1 0 1");
  Feed(p, Cmd("B1"));
  EXPECT_EQ(Status(p), "0 0 0 2");
  EXPECT_FALSE(std::filesystem::exists(home_.path() + "/card-0003.json"));
}

TEST_F(FlowTest, CancelDropsTheCardInProgress) {
  Printer p = Make();
  Bytes partial = Card();
  partial.resize(partial.size() - 200);  // cut inside the panel block
  Feed(p, partial + Bytes(512, 0) + Cmd("XC"));
  EXPECT_EQ(Status(p), "0 0 0 0");
  Feed(p, Card());
  EXPECT_EQ(Status(p), "0 0 0 1");
}

TEST_F(FlowTest, CleaningRunResetsTheCleaningCounter) {
  Printer p = Make();
  Feed(p, Card() + Card());
  EXPECT_EQ(p.state().cards_since_cleaning, 2);
  Feed(p, Cmd("TRT"));
  EXPECT_EQ(p.state().cards_since_cleaning, 2);
  Feed(p, Cmd("TCT"));
  EXPECT_EQ(p.state().cards_since_cleaning, 0);
  EXPECT_EQ(p.state().card_count, 2);
  EXPECT_EQ(p.state().cleanings, 1);
  EXPECT_EQ(p.state().last_cleaning_at_card, 2);
}

// The cleaning card goes through once the cards received before the
// command have printed; its 26 padding zeros are nothing to the printer.
TEST_F(FlowTest, CleaningWaitsForTheCardsBeforeIt) {
  Printer p = Make({}, 1000);
  Bytes clean = Cmd("TCT");
  clean.resize(clean.size() + 26, 0);
  Feed(p, Card() + clean);
  EXPECT_EQ(p.state().cleanings, 0);
  EXPECT_EQ(p.Describe()["cleanings_pending"], 1);
  clock_.Advance(1000);
  p.Tick();
  EXPECT_EQ(p.state().card_count, 1);
  EXPECT_EQ(p.state().cleanings, 1);
  EXPECT_EQ(p.state().last_cleaning_at_card, 1);
  EXPECT_EQ(p.last_problem(), "");
}

TEST_F(FlowTest, DisconnectFaultCutsTheStreamAfterNBytes) {
  Printer p = Make();
  std::string error;
  ASSERT_TRUE(p.Set("disconnect-after", "10", error));
  const Bytes card = Card();
  EXPECT_EQ(p.Receive(card), 10u);
  EXPECT_TRUE(p.DisconnectRequested());
  EXPECT_FALSE(p.DisconnectRequested());
  EXPECT_EQ(p.Receive(Cmd("Nr")), 5u);  // one-shot
}

// A host that goes away mid-card sends the card again from its start on the
// next connection: the cut-off card is counted and dropped, and the resent
// one prints once, without a data error.
TEST_F(FlowTest, ACardCutOffByADroppedConnectionIsDroppedAndTheResentOnePrintsOnce) {
  Printer p = Make();
  const Bytes card = Card();
  for (std::size_t cut : {std::size_t{3}, std::size_t{20}, card.size() / 2, card.size() - 1}) {
    Feed(p, Bytes(card.begin(), card.begin() + static_cast<std::ptrdiff_t>(cut)));
    p.HostGone();
  }
  EXPECT_EQ(p.Describe()["cards_cut_off"], 3);  // a cut inside the first block holds no card yet
  Feed(p, card);
  EXPECT_EQ(Status(p), "0 0 0 1");
  EXPECT_TRUE(std::filesystem::exists(home_.path() + "/card-0001.json"));
  EXPECT_FALSE(std::filesystem::exists(home_.path() + "/card-0002.json"));
}

// A benchmark times a card to its last byte: the moment is taken when the
// card is complete, on the system's monotonic clock, not when it prints.
TEST_F(FlowTest, TheLastByteOfACardIsTimedWhenItArrives) {
  Printer p = Make({}, 5000);  // printing takes a while on the manual clock
  const Bytes card = Card();
  auto now_us = [] {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  Feed(p, Bytes(card.begin(), card.end() - 1));
  EXPECT_EQ(p.Describe()["last_card_received_us"], 0);  // not complete yet
  const std::int64_t before = now_us();
  Feed(p, Bytes(card.end() - 1, card.end()));
  const std::int64_t after = now_us();
  const std::int64_t at = p.Describe()["last_card_received_us"];
  EXPECT_GE(at, before);
  EXPECT_LE(at, after);
  EXPECT_EQ(Status(p), "0 0 1 0");  // still printing
}

TEST_F(FlowTest, DeviceIdCarriesTheSerial) {
  Printer p = Make();
  std::string error;
  ASSERT_TRUE(p.Set("serial", "XY-42", error));
  const std::string id = p.DeviceId();
  for (const char* key : {"MFG:", "MDL:", "CMD:", "SN:XY-42;"}) {
    EXPECT_NE(id.find(key), std::string::npos) << key;
  }
  // A serial that would break the id's syntax is refused.
  EXPECT_FALSE(p.Set("serial", "A;MFG:x", error));
  EXPECT_NE(p.DeviceId().find("SN:XY-42;"), std::string::npos);
}

}  // namespace
}  // namespace sim
