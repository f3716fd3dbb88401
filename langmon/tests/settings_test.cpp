// Settings read as text with their ranges, and written back as frames.
#include <gtest/gtest.h>

#include "langmon/commands/command_objects.h"
#include "langmon/tests/value_fixture.h"

namespace langmon::testing {
namespace {

// The three-byte prefix of every expected frame.
const std::string kEsc("\x1b\x00\x02", 3);

// Nineteen values 0..18, each followed by a comma.
std::string PrinterValues() {
  std::string out;
  for (int i = 0; i < 19; ++i) out += std::to_string(i) + ",";
  return out;
}

// Every printer value at index i holds i, so a setting's expected text can be found by its value.
class Settings : public ValueFixture {
 protected:
  void SetUp() override {
    ValueFixture::SetUp();
    fake.Answer("NE", "EEprom Settings:" + PrinterValues());
    fake.Answer("Ne", "EEprom Defaults:" + PrinterValues());
    fake.Answer("NM", "Module Status:1,1,");
    fake.Answer("NF", "Flipper EE Settings:-1,2,3,4,5,");
    fake.Answer("Nf", "Flipper EE Defaults:0,0,0,0,0,");
  }
};

// CurrentSettings queries NE, NM and NF in that order. It lists the 19 values as
// name=value,min,max,flag, then the five flipper values. Module status decides the flipper part
// but is not listed itself. For example, value 3 has range -17..17, and value 7 ends in flag 0.
TEST_F(Settings, CurrentSettingsListValuesWithRangesThenTheFlipper) {
  Reply r = Request(u"CurrentSettings");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(fake.Commands(), (std::vector<std::string>{"NE", "NM", "NF"}));
  EXPECT_EQ(r.text.substr(0, 82),
            "Image Darkness=0,-128,127,1;Print Top of Form=1,-128,127,1;Print End of Form=2,-12");
  EXPECT_NE(r.text.find(";Print Left of Form=3,-17,17,1;"), std::string::npos);
  EXPECT_NE(r.text.find(";Mag End of Form=7,-128,127,0;"), std::string::npos);
  EXPECT_NE(r.text.find("Resin Heat Adjust=18,-128,127,1;Flipper Home Offset=-1,-5,5,1;"),
            std::string::npos);
  EXPECT_TRUE(r.text.ends_with(";Flipper Prox Angle Offset=5,-128,127,1;")) << r.text;
  EXPECT_EQ(r.text.find("Module"), std::string::npos);
}

// When the second module field is 0, NF is still queried but the flipper part is left out, so the
// text ends with value 18.
TEST_F(Settings, NoFlipperPartWithoutAFlipper) {
  fake.Answer("NM", "Module Status:1,0,");
  Reply r = Request(u"CurrentSettings");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(fake.Commands(), (std::vector<std::string>{"NE", "NM", "NF"}));
  EXPECT_EQ(r.text.find("Flipper"), std::string::npos);
  EXPECT_TRUE(r.text.ends_with(";Resin Heat Adjust=18,-128,127,1;")) << r.text;
}

// Defaults come from Ne and Nf instead of NE and NF. A current-settings answer carrying the
// defaults' prefix is still accepted.
TEST_F(Settings, DefaultsUseTheirOwnQueriesAndEitherPrefix) {
  Reply defaults = Request(u"DefaultSettings");
  ASSERT_TRUE(defaults.ok);
  EXPECT_EQ(fake.Commands(), (std::vector<std::string>{"Ne", "NM", "Nf"}));
  EXPECT_NE(defaults.text.find("Flipper Home Offset=0,-5,5,1;"), std::string::npos);
  // The printer may answer the current settings with its defaults' prefix.
  fake.Answer("NE", "EEprom Defaults:" + PrinterValues());
  Reply current = Request(u"CurrentSettings");
  EXPECT_TRUE(current.ok);
  EXPECT_NE(current.text.find("Image Darkness=0,"), std::string::npos);
}

// The request fails on a wrong prefix, on a last value with no closing comma, and on a wrong
// flipper prefix.
TEST_F(Settings, MalformedAnswersFail) {
  const char* answers[] = {"Settings:0,1,", "EEprom Settings:0,1,2"};
  for (const char* answer : answers) {
    fake.Answer("NE", answer);
    EXPECT_FALSE(Request(u"CurrentSettings").ok) << answer;
  }
  fake.Answer("NE", "EEprom Settings:" + PrinterValues());
  fake.Answer("NF", "Flipper:1,2,3,4,5,");
  EXPECT_FALSE(Request(u"CurrentSettings").ok);
}

// The registry returns a chain of three objects ending in null. A second lookup returns the same
// head with the same links, not a new chain.
TEST_F(Settings, SecondRequestReusesTheChain) {
  CPrintMonitorOrv registry;
  CData* first = registry.GetObjectForValue(u"CurrentSettings");
  ASSERT_NE(first, nullptr);
  CData* modules = first->next();
  ASSERT_NE(modules, nullptr);
  CData* flipper = modules->next();
  ASSERT_NE(flipper, nullptr);
  EXPECT_EQ(flipper->next(), nullptr);
  EXPECT_EQ(registry.GetObjectForValue(u"CurrentSettings"), first);
  EXPECT_EQ(first->next(), modules);
  EXPECT_EQ(modules->next(), flipper);
}

struct WriteCase {
  const char* source;
  std::vector<std::string> writes;
};

// Only entries closed by ';' with a known name are written. The printer-group frames go out as one
// write in index order (0 before 3, unlike the text's order), and the flipper frame goes out as a
// separate write. 300 is written as given despite the -128..127 range. The reply is always the
// source twice, and nothing is read from the printer.
TEST_F(Settings, InitializeSettingsWritesWhatTheStoredTextNames) {
  const WriteCase cases[] = {
      {"Ribbon Tension=4;", {kEsc + "TE12,4T\r"}},
      {"Flipper Home Offset=1,-5,5,1;", {kEsc + "TF2,1T\r"}},
      {"Print Left of Form=-5,-17,17,1;Image Darkness=300;Flipper Prox Angle Offset=9;",
       {kEsc + "TE0,300T\r" + kEsc + "TE3,-5T\r", kEsc + "TF6,9T\r"}},
      {"Ribbon Tension=4", {}},
      {"Nothing=1;", {}},
  };
  for (const WriteCase& c : cases) {
    spooler.Put("Card Printer", "CurrentSettings", c.source);
    fake.ClearWritten();
    Reply r = Request(u"InitializeSettings/Card Printer");
    std::vector<std::string> writes;
    for (const auto& w : fake.Writes()) writes.emplace_back(w.begin(), w.end());
    EXPECT_EQ(writes, c.writes) << c.source;
    EXPECT_TRUE(r.ok) << c.source;
    EXPECT_EQ(r.text, std::string(c.source) + c.source);
  }
  EXPECT_EQ(fake.reads, 0);
}

// The request must name a printer after '/'. An empty name, an unknown name or a failed open each
// fails without writing, and no printer handle stays open.
TEST_F(Settings, InitializeSettingsNeedsAReadableSource) {
  spooler.Put("Card Printer", "CurrentSettings", "Ribbon Tension=4;");
  EXPECT_FALSE(Request(u"InitializeSettings").ok);
  EXPECT_FALSE(Request(u"InitializeSettings/").ok);
  EXPECT_FALSE(Request(u"InitializeSettings/Other Printer").ok);
  spooler.fail_open = true;
  EXPECT_FALSE(Request(u"InitializeSettings/Card Printer").ok);
  spooler.fail_open = false;
  EXPECT_TRUE(fake.Writes().empty());
  EXPECT_EQ(spooler.open_handles, 0);
  EXPECT_TRUE(Request(u"InitializeSettings/Card Printer").ok);
}

}  // namespace
}  // namespace langmon::testing
