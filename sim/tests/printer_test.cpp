// The model driven directly: answers, settings, faults, printing, errors and
// the card files. Printing time runs on a manual clock.
#include "sim/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/base/clock.h"
#include "sim/tests/sim_test_util.h"
#include "testing/temp_home.h"

namespace sim {
namespace {

using namespace sim::testing;

// Builds one 768-dot head line with dots from..to-1 at the given level and every other dot at 0;
// from >= to gives a blank line, and both bounds must stay within 0..768 because operator[] is not
// range-checked.
std::vector<int> Dots(int from, int to, int level) {
  std::vector<int> d(768, 0);
  for (int x = from; x < to; ++x) d[x] = level;
  return d;
}

// Dots 200..299 at level 15, which the PNG checks below map to card columns 87..186; the card's
// JSON is expected to report 10 lines.
Bytes OneLineCard() { return SimpleCard(Record(Dots(200, 300, 15), 10)); }

class PrinterTest : public ::testing::Test {
 protected:
  // Card files go to home/out and settings to home/state.json, which the settings test reads back.
  // With print_ms 0 the tests expect a card to be counted as soon as it has been fed.
  Printer Make(PrinterState s = {}, std::uint32_t print_ms = 0) {
    return Printer(std::move(s), {home_.path() + "/out", home_.path() + "/state.json", print_ms});
  }
  // Creates the output directory before any Printer is made with it as its card path.
  void SetUp() override { std::filesystem::create_directories(home_.path() + "/out"); }
  std::string Out(const std::string& name) const { return home_.path() + "/out/" + name; }

  testing_support::TempHome home_;
  platform::ManualClock clock_;
  platform::ScopedClock scoped_{clock_};
};

// Each golden line is "query<TAB>answer". The count of 10 catches a missing or truncated file,
// since an ifstream that failed to open yields no lines and no failed EXPECT_EQ.
TEST_F(PrinterTest, AnswersEveryQueryInItsDocumentedForm) {
  Printer p = Make();
  std::ifstream golden(std::string(SIM_TESTDATA) + "/default_answers.tsv");
  std::string line;
  int checked = 0;
  while (std::getline(golden, line)) {
    const auto tab = line.find('\t');
    EXPECT_EQ(Ask(p, line.substr(0, tab)), line.substr(tab + 1)) << line.substr(0, tab);
    ++checked;
  }
  EXPECT_EQ(checked, 10);
}

// Type 7 has no entry of its own, so the answer falls back to the unknown part and material while
// field 3 still echoes the 7.
TEST_F(PrinterTest, RibbonAnswerNamesEveryRibbonTheDriverCanSelect) {
  const struct {
    int type;
    const char* part;
    const char* material;
  } cases[] = {
      {1, "OR-K1000", "Resin"},          {2, "OR-K1500", "Resin"},
      {3, "OR-C1000", "Coloured Resin"}, {4, "OR-M1000", "Metallic Resin"},
      {5, "OR-KO500", "Resin/Overlay"},  {9, "OR-BO500", "Dye-Sub Black/Overlay"},
      {7, "OR-UNKNOWN", "Unknown"},
  };
  for (const auto& c : cases) {
    PrinterState s;
    s.ribbon_type = c.type;
    Printer p = Make(s);
    const std::string nr = Ask(p, "NR");
    EXPECT_EQ(Field(nr, 0), c.part) << c.type;
    EXPECT_EQ(Field(nr, 3), std::to_string(c.type)) << c.type;
    EXPECT_EQ(Field(nr, 4), c.material) << c.type;
  }
}

// The Printer lives in an inner scope and is gone before the state file is read back, so the last
// checks see what reached the file.
TEST_F(PrinterTest, SettingWritesChangeWhatTheSettingsQueriesAnswer) {
  {
    Printer p = Make();
    // TE writes the main settings table. TF writes flipper settings, whose indexes start at 2:
    // TF2,4 lands in flipper_settings[0], and TF6,-9 is the fifth value of the NF answer
    // "4,0,0,0,-9,".
    Feed(p, Cmd("TE3,-5T\r") + Cmd("TE18,127T\r") + Cmd("TF2,4T\r") + Cmd("TF6,-9T\r"));
    // Refused: out of range, index past the table, flipper index below 2.
    Feed(p, Cmd("TE3,18T\r") + Cmd("TE19,1T\r") + Cmd("TF1,1T\r"));
    // The refused writes must leave -5 at index 3 and 127 at index 18 as set by the accepted ones.
    const std::string ne = Ask(p, "NE");
    EXPECT_EQ(Field(ne, 3), "-5");
    EXPECT_EQ(Field(ne, 18), "127");
    EXPECT_EQ(Ask(p, "NF"), "Flipper EE Settings:4,0,0,0,-9,");
    EXPECT_EQ(Field(Ask(p, "Ne"), 3), "0");  // factory defaults stay
  }
  PrinterState reloaded;
  std::string error;
  ASSERT_TRUE(LoadState(home_.path() + "/state.json", reloaded, error)) << error;
  EXPECT_EQ(reloaded.settings[3], -5);
  EXPECT_EQ(reloaded.flipper_settings[0], 4);
}

TEST_F(PrinterTest, InjectedFaultsShowInTheStatusAnswer) {
  struct Case {
    const char* key;
    const char* value;
    int field;
    const char* expected;
  };
  // An open cover shows in field 3, the same print field as the "print" fault, not in the error
  // field.
  const Case cases[] = {
      {"error", "71", 1, "71"},
      {"busy", "1", 0, "1"},
      {"print", "32", 3, "32"},
      {"cover", "1", 3, "29"},
  };
  for (const auto& c : cases) {
    Printer p = Make();
    std::string error;
    ASSERT_TRUE(p.Set(c.key, c.value, error)) << error;
    EXPECT_EQ(Field(Ask(p, "Nr"), c.field), c.expected) << c.key;
  }
}

// Each answer mode is checked against the unfaulted answer: noise only adds bytes in front and no
// NUL, short keeps a prefix, none answers nothing, and late holds the whole answer until late-ms
// has passed on the manual clock.
TEST_F(PrinterTest, AnswerFaultsShapeTheAnswer) {
  Printer p = Make();
  const std::string normal = Ask(p, "NR");
  std::string error;
  ASSERT_TRUE(p.Set("answer", "noise", error));
  std::string noisy = Ask(p, "NR");
  EXPECT_GT(noisy.size(), normal.size());
  EXPECT_EQ(noisy.substr(noisy.size() - normal.size()), normal);
  EXPECT_EQ(noisy.find('\0'), std::string::npos);

  ASSERT_TRUE(p.Set("answer", "short", error));
  std::string cut = Ask(p, "NR");
  EXPECT_LT(cut.size(), normal.size());
  EXPECT_EQ(normal.substr(0, cut.size()), cut);

  ASSERT_TRUE(p.Set("answer", "none", error));
  EXPECT_EQ(Ask(p, "NR"), "");

  ASSERT_TRUE(p.Set("answer", "late", error));
  ASSERT_TRUE(p.Set("late-ms", "3500", error));
  EXPECT_EQ(Ask(p, "NR"), "");
  // At 3499 ms nothing is out yet; the last millisecond releases the complete answer.
  clock_.Advance(3499);
  EXPECT_TRUE(p.TakeOutput().empty());
  clock_.Advance(1);
  auto late = p.TakeOutput();
  EXPECT_EQ(std::string(late.begin(), late.end()), normal);
  // An unknown answer mode is refused rather than ignored.
  EXPECT_FALSE(p.Set("answer", "sometimes", error));
}

// With 10 panels and one used by this one-panel card, 9 of 10 are left and the ribbon answer
// reports 90.
TEST_F(PrinterTest, PrintsACardAsPngAndJson) {
  PrinterState s;
  s.ribbon_capacity = 10;
  s.ribbon_panels_left = 10;
  Printer p = Make(s);
  Feed(p, OneLineCard());
  EXPECT_EQ(Field(Ask(p, "Nr"), 5), "1");
  EXPECT_EQ(Field(Ask(p, "NR"), 5), "90");
  ASSERT_TRUE(std::filesystem::exists(Out("card-0001-front.png")));
  EXPECT_FALSE(std::filesystem::exists(Out("card-0001-back.png")));
  std::ifstream in(Out("card-0001.json"));
  const auto j = nlohmann::json::parse(in);
  EXPECT_EQ(j["ribbon"]["code"], 2);
  EXPECT_EQ(j["ribbon"]["kind"], 127);
  ASSERT_EQ(j["panels"].size(), 1u);
  EXPECT_EQ(j["panels"][0]["panel"], "3");
  EXPECT_EQ(j["panels"][0]["heat"], 10);
  EXPECT_EQ(j["panels"][0]["lines"], 10);
  EXPECT_EQ(j["copy"], 1);
  Gray g;
  ASSERT_TRUE(ReadGray(Out("card-0001-front.png"), g));
  EXPECT_EQ(g.width, 638);
  EXPECT_EQ(g.height, 1014);
  // Head dots 200..299 are card columns 87..186; lines start at row 2.
  EXPECT_EQ(g.At(100, 5), 0);
  EXPECT_EQ(g.At(100, 12), 255);
  EXPECT_EQ(g.At(80, 5), 255);
  // The same card again is its second copy; after the host has gone, the
  // same card is the first copy of a new job.
  Feed(p, OneLineCard());
  std::ifstream in2(Out("card-0002.json"));
  EXPECT_EQ(nlohmann::json::parse(in2)["copy"], 2);
  // HostGone ends the job, so the same card fed afterwards restarts the copy count at 1.
  p.HostGone();
  Feed(p, OneLineCard());
  std::ifstream in3(Out("card-0003.json"));
  EXPECT_EQ(nlohmann::json::parse(in3)["copy"], 1);
}

// The pictures and the description carry what is on the card, magnetic
// tracks included: the owner's alone, whatever the umask or an older file's mode.
TEST_F(PrinterTest, CardFilesAreTheOwnersAlone) {
  // With umask 022 new files would come out 0644, and the existing card-0001.json is set to 0644
  // too, so the 0600 check covers both newly created files and rewritten ones.
  const mode_t umask_before = ::umask(022);
  { std::ofstream(Out("card-0001.json")) << "{}"; }
  std::filesystem::permissions(Out("card-0001.json"), std::filesystem::perms(0644));
  const PanelData front = PictureRecords(EllLevel, false);
  Printer p = Make();
  // The front records are used for both sides; this test looks only at the files' modes, not their
  // pictures.
  Feed(p, CardStart() + Ribbon(2, 127) + PanelBlock('3', 10, front.offset, front.records) + Flip() +
              PanelBlock('3', 10, front.offset, front.records) + CardEnd());
  ::umask(umask_before);
  for (const char* file : {"card-0001-front.png", "card-0001-back.png", "card-0001.json"}) {
    // Only the permission bits are compared, so the file-type bits in st_mode do not matter.
    struct stat st {};
    ASSERT_EQ(::stat(Out(file).c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
  }
}

TEST_F(PrinterTest, BothSidesComeOutUpright) {
  const PanelData front = PictureRecords(EllLevel, false);
  // The back is built with PictureRecords' second argument true; both PNGs must then show the "L"
  // the same way round.
  const PanelData back = PictureRecords(EllLevel, true);
  Printer p = Make();
  Feed(p, CardStart() + Ribbon(2, 127) + PanelBlock('3', 10, front.offset, front.records) + Flip() +
              PanelBlock('3', 10, back.offset, back.records) + CardEnd());
  for (const char* side : {"front", "back"}) {
    ExpectUprightEll(Out(std::string("card-0001-") + side + ".png"), side);
  }
}

TEST_F(PrinterTest, MagneticCardKeepsItsTracks) {
  // Track 2 "123" at 75 bpi: 22 zero bits, then 1, 2, 3 and the LRC.
  const Bytes track = {0x00, 0x00, 0x40, 0x10, 0x13, 0x02};
  Printer p = Make();
  Feed(p, CardStart() + Block(MagTrack(2, 75, track)) + Ribbon(2, 127) +
              PanelBlock('3', 0, 0, Record(Dots(200, 210, 15))) + CardEnd());
  // The N0 answer lists tracks 1, 2 and 3 comma-separated, so only the middle slot is filled here.
  EXPECT_EQ(Ask(p, "N0"), "MAG:,123,,");
  std::ifstream in(Out("card-0001.json"));
  const auto j = nlohmann::json::parse(in);
  EXPECT_EQ(j["magnetic"][0]["text"], "123");
  EXPECT_EQ(j["magnetic"][0]["valid"], true);
}

TEST_F(PrinterTest, OverlayShowsAsALightTintOverThePrint) {
  // KO ribbon: black dots 200..299 on 10 lines, then the overlay at level 8
  // over the whole area for 100 lines.
  Printer p = Make();
  Feed(p, CardStart() + Ribbon(5, 127) + PanelBlock('3', 10, 0, Record(Dots(200, 300, 15), 10)) +
              PanelBlock('4', 11, 0, Record(Dots(kLeftDot, kLeftDot + kAreaWidth, 8), 100)) +
              CardEnd());
  // Read as RGB, because the overlay's tint shows up only as a difference between channels.
  Gray g;
  ASSERT_TRUE(ReadGray(Out("card-0001-front.png"), g, true));
  // Bare card under the overlay: lighter red than blue, not white.
  EXPECT_LT(g.At(400, 50, 0), g.At(400, 50, 2));
  EXPECT_GT(g.At(400, 50, 0), 150);
  // Print under the overlay stays dark; beyond the overlay the card is white.
  EXPECT_LT(g.At(100, 5, 0), 30);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(g.At(400, 200, c), 255);
}

// Every case goes through one Printer, so the cards are numbered 1 to 6 in case order, and each
// stream must produce exactly one card file for the numbering to line up.
TEST_F(PrinterTest, CardJsonRecordsWhatTheStreamAsked) {
  const Bytes panel = PanelBlock('3', -7, 40, Record(Dots(200, 210, 15)));
  struct Case {
    const char* what;
    Bytes stream;
    const char* key;
    const char* expected;  // JSON text of j[key]
    bool front_png;
  };
  const Case cases[] = {
      {"second card size", CardStart(true) + Ribbon(2, 127) + panel + CardEnd(), "size",
       "\"CR-79\"", true},
      {"encode only",
       CardStart() + Block(MagTrack(3, 210, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x04})) +
           Block(Cmd("i") + Cmd("e")),
       "encode_only", "true", false},
      {"positions",
       CardStart() + Block(Cmd("A5-0020") + Cmd("O0012")) + Ribbon(2, 127) + panel + CardEnd(),
       "positions", R"({"A5":-20,"O":12})", true},
      {"coding options",
       CardStart() + Block(Cmd("Q")) + Block(Cmd("w")) + Ribbon(2, 127) + panel + CardEnd(),
       "coding", R"(["Q","w"])", true},
      {"single-byte flip and protective panel",
       CardStart() + Ribbon(5, 127) + panel + Block({0x82}) + Block({0x84}) + panel +
           Block({0x82}) + CardEnd(),
       "protective", R"(["front","back"])", true},
      {"panel fields",
       CardStart() + Ribbon(9, 38) + PanelBlock('5', 99, -4, Record(Dots(200, 210, 3), 7)) +
           CardEnd(),
       "panels",
       R"([{"first_dot":200,"heat":99,"lines":7,"offset":-4,"panel":"5","side":"front"}])", true},
  };
  int number = 0;
  Printer p = Make();
  for (const auto& c : cases) {
    Feed(p, c.stream);
    ++number;
    char name[32];
    std::snprintf(name, sizeof name, "card-%04d", number);
    std::ifstream in(Out(std::string(name) + ".json"));
    // last_problem is printed to show why the printer wrote no card file.
    ASSERT_TRUE(in) << c.what << " " << p.last_problem();
    const auto j = nlohmann::json::parse(in);
    EXPECT_EQ(j[c.key].dump(), c.expected) << c.what;
    EXPECT_EQ(std::filesystem::exists(Out(std::string(name) + "-front.png")), c.front_png)
        << c.what;
  }
  // Card 1 was the second card size: its front picture must be 619x997 instead of the 638x1014 of
  // the default size.
  Gray g;
  ASSERT_TRUE(ReadGray(Out("card-0001-front.png"), g));
  EXPECT_EQ(g.width, 619);
  EXPECT_EQ(g.height, 997);
}

}  // namespace
}  // namespace sim
