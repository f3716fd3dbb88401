// The toolbox profile: a section per printer whatever its name holds, plain
// numbers read the host's way, and read-modify-writes from side-by-side
// toolboxes that lose nothing.
#include <QSettings>
#include <climits>
#include <fstream>
#include <sstream>
#include <thread>

#include "toolbox/cleaning.h"
#include "toolbox/tests/toolbox_fixture.h"
#include "toolbox/toolbox_app.h"

namespace toolbox_test {
namespace {

class Profile : public ToolboxTest {};

TEST_F(Profile, LivesInTheStateFolderNamedAfterTheProgram) {
  EXPECT_EQ(profile().path(), home.path() + "/OvqTbo.ini");
  SetEntry("CleanRemind", "2");
  std::ifstream file(profile().path());
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str(), "[Desk]\nCleanRemind=2\n");
}

TEST_F(Profile, OddPrinterNamesKeepTheirOwnSections) {
  const std::string names[] = {"Desk",   "Desk]",   "Desk]=x",     "Front/Desk", "Front;Desk",
                               "Désk Ü", "Desk%2F", "Front\\Desk", "General",    ""};
  for (std::size_t i = 0; i < std::size(names); ++i)
    ASSERT_TRUE(profile().WriteInt(names[i], "LowRibbon", static_cast<int>(i) + 1)) << names[i];
  toolbox::ToolboxProfile fresh(profile().path());
  for (std::size_t i = 0; i < std::size(names); ++i)
    EXPECT_EQ(fresh.GetInt(names[i], "LowRibbon", 0), static_cast<int>(i) + 1) << names[i];
  // Every section is a plain line of the file: nothing was nested.
  std::ifstream file(profile().path());
  std::string line;
  int sections = 0;
  while (std::getline(file, line)) sections += !line.empty() && line.front() == '[';
  EXPECT_EQ(sections, static_cast<int>(std::size(names)));
}

TEST_F(Profile, AnOddPrinterNameRunsTheReminderInItsOwnSection) {
  const std::string odd = "Lobby ]=[Desk]";
  AddPrinter(odd);
  SetValue("CardCount", "700", odd);
  SetValue("CardCount", "300");
  CToolboxApp app;
  EXPECT_EQ(app.Run({"-p" + odd, "-fCleanPrompt"}), 0);
  EXPECT_EQ(app.Run({"-pDesk", "-fCleanPrompt"}), 0);
  EXPECT_EQ(Entry("CleanCount", odd), "700");
  EXPECT_EQ(Entry("CleanCount"), "300");
  EXPECT_EQ(Entry("CleanCount", "Lobby "), "(absent)");
}

TEST_F(Profile, NumbersAreReadAsTheHostReadsThem) {
  const std::pair<const char*, int> cases[] = {
      {"4", 4},
      {" 12", 12},
      {"-3", -3},
      {"7abc", 7},
      {"abc", 0},
      {"", 0},
      {"+5", 5},
      {"99999999999999", INT_MAX},
      {"-99999999999999", INT_MIN},
      {"1,2", 1},  // a comma makes QSettings read a list
  };
  for (auto [text, value] : cases) {
    SetEntry("CleanRemind", text);
    EXPECT_EQ(profile().GetInt(kPrinter, "CleanRemind", 4), value) << text;
  }
  RemoveEntry("CleanRemind");
  EXPECT_EQ(profile().GetInt(kPrinter, "CleanRemind", 4), 4);
}

// Two toolboxes counting in one entry at once: with the lock around each
// read-modify-write no increment is lost.
TEST_F(Profile, ReadModifyWritesUnderTheLockLoseNothing) {
  constexpr int kEach = 40;
  auto count = [this] {
    toolbox::ToolboxProfile mine(profile().path());
    for (int i = 0; i < kEach; ++i) {
      auto lock = mine.Lock();
      ASSERT_NE(lock, nullptr);
      int n = mine.GetInt(kPrinter, "Counter", 0);
      ASSERT_TRUE(mine.WriteInt(kPrinter, "Counter", n + 1));
    }
  };
  std::thread a(count), b(count);
  a.join();
  b.join();
  EXPECT_EQ(profile().GetInt(kPrinter, "Counter", 0), 2 * kEach);
}

}  // namespace
}  // namespace toolbox_test
