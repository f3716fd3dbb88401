// Control requests and the state file: bad input gets a clear error and
// changes nothing.
#include "sim/control.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_home.h"

namespace sim {
namespace {

nlohmann::json Request(Printer& p, const std::string& line) {
  // Parsing throws if the reply is not valid JSON, which fails the test.
  return nlohmann::json::parse(HandleControlLine(p, line));
}

TEST(Control, RefusesBadRequests) {
  const char* bad[] = {
      "",
      "frobnicate",
      "set",
      "set hopper",
      "set hopper=x",
      "set hopper=-1",
      "set ribbon-percent=101",
      "set flipper=2",
      "set busy=on",
      "set serial=",
      "set serial=A;B",
      "set answer=loud",
      "set disconnect-after=-4",
      "set unknown=1",
      "set ribbon=101",
      "set ribbon-panels=1001",
      "set oemSupplies=256",
      "set setting=3",
      "set setting=3,18",
      "set setting=19,0",
      "set setting=x,1",
  };
  for (const char* line : bad) {
    // Each line runs on a fresh printer, and the printer's whole description must be unchanged. A
    // request that applied part of itself before failing is caught as surely as a wrong reply.
    Printer p(PrinterState{}, {});
    const auto before = p.Describe();
    const auto j = Request(p, line);
    EXPECT_FALSE(j["ok"]) << line;
    EXPECT_FALSE(j["error"].get<std::string>().empty()) << line;
    EXPECT_EQ(p.Describe(), before) << line;
  }
}

TEST(Control, ChangesAndClears) {
  Printer p(PrinterState{}, {});
  // Every field in one request must take effect, and the reply carries the resulting state.
  auto j = Request(p, "set error=45 busy=1 print=29 ribbon-type=5 ribbon-percent=40");
  ASSERT_TRUE(j["ok"]) << j.dump();
  EXPECT_EQ(j["state"]["status"]["error"], 45);
  EXPECT_EQ(j["state"]["status"]["busy"], 1);
  EXPECT_EQ(j["state"]["status"]["print"], 29);
  EXPECT_EQ(j["state"]["ribbon_type"], 5);
  EXPECT_EQ(j["state"]["ribbon_percent"], 40);
  j = Request(p, "set clear");
  EXPECT_EQ(j["state"]["status"]["error"], 0);
  EXPECT_EQ(j["state"]["status"]["busy"], 0);
  EXPECT_EQ(j["state"]["status"]["print"], 0);
  EXPECT_EQ(j["state"]["ribbon_type"], 5);  // not a fault: stays
}

TEST(Control, RibbonSuppliesAndCalibration) {
  Printer p(PrinterState{}, {});
  // 101 of the 1000 panels on a full ribbon is 10.1 percent, which is reported as 11.
  auto j = Request(p, "set ribbon-panels=101");
  EXPECT_EQ(j["state"]["ribbon_percent"], 11);  // rounded up
  j = Request(p, "set ribbon=11 oemSupplies=1 setting=3,-17");
  ASSERT_TRUE(j["ok"]) << j.dump();
  EXPECT_EQ(j["state"]["ribbon_percent"], 11);
  EXPECT_EQ(j["state"]["oem_supplies"], 1);
  // Calibration entry 3 is setting 3, whose range is -17 to 17, which is why "setting=3,18" is
  // refused in the first test.
  const auto& left = j["state"]["calibration"][3];
  EXPECT_EQ(left["name"], "Print Left of Form");
  EXPECT_EQ(left["current"], -17);
  EXPECT_EQ(left["factory"], 0);
  EXPECT_EQ(left["minimum"], -17);
  EXPECT_EQ(left["maximum"], 17);
  EXPECT_EQ(left["shown"], 1);
  EXPECT_EQ(j["state"]["calibration"][7]["shown"], 0);  // "Mag End of Form"
  // The list holds every setting and every flipper setting, 24 in all.
  EXPECT_EQ(j["state"]["calibration"].size(), kSettingCount + kFlipperSettingCount);
}

TEST(StateFile, RefusesValuesOutOfRangeAndKeepsTheOldState) {
  const char* bad[] = {
      R"([1, 2])",
      R"({"hopper": -1})",
      R"({"hopper": "many"})",
      R"({"ribbon_capacity": 10, "ribbon_panels_left": 11})",
      R"({"settings": [0, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]})",
      R"({"settings": [0, 0]})",
      R"({"flipper_settings": [6, 0, 0, 0, 0]})",
      R"({"serial": "A;MDL:X"})",
  };
  for (const char* text : bad) {
    PrinterState s;
    // The 42 must survive every refused document, which shows a failed load keeps nothing, not
    // even fields it had already read.
    s.hopper = 42;
    std::string error;
    EXPECT_FALSE(FromJson(nlohmann::json::parse(text), s, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(s.hopper, 42) << text;
  }
}

TEST(StateFile, SavesAndLoadsEveryField) {
  testing_support::TempHome home;
  const std::string path = home.path() + "/state.json";
  PrinterState s;
  s.card_count = 17;
  s.ribbon_type = 4;
  s.SetRibbonPercent(55);
  s.hopper = 9;
  s.flipper = false;
  s.mag = false;
  s.cover_open = true;
  s.serial = "Q-1";
  s.cards_since_cleaning = 6;
  s.cleanings = 3;
  s.last_cleaning_at_card = 11;
  s.oem_supplies = 2;
  // Setting 3 at its minimum and flipper setting 4 at 127 check that both arrays survive the round
  // trip.
  s.settings[3] = -17;
  s.flipper_settings[4] = 127;
  std::string error;
  ASSERT_TRUE(SaveState(path, s, error)) << error;
  PrinterState t;
  ASSERT_TRUE(LoadState(path, t, error)) << error;
  // Comparing the JSON forms compares every field that ToJson writes.
  EXPECT_EQ(ToJson(t), ToJson(s));
  { std::ofstream(path) << "{ not json"; }
  // Unparsable text fails the load and leaves t as the earlier successful load set it.
  EXPECT_FALSE(LoadState(path, t, error));
  EXPECT_EQ(t.card_count, 17);
}

}  // namespace
}  // namespace sim
