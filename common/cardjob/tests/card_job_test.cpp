// The shared card-job pieces: the friendly choices, the settings checks and
// the track checks that both `orvane print` and the printer application use.
#include <gtest/gtest.h>

#include "common/cardjob/card_drawing.h"
#include "common/cardjob/card_settings.h"

namespace cardjob {
namespace {

TEST(CardChoices, NamesAndNumbersPickTheSameRibbon) {
  const ChoiceTable ribbons = RibbonChoices();
  EXPECT_EQ(Lookup("KO", ribbons), Lookup("4", ribbons));
  EXPECT_EQ(Lookup("KO", ribbons), "ribbonType=4");
  EXPECT_EQ(Lookup("Z", ribbons), std::nullopt);
  EXPECT_EQ(Names(DitherChoices()), "graphics, photo");
  EXPECT_EQ(CardAssignments(1), (std::vector<std::string>{"cardSizeIndex=1", "dmPaperSize=258"}));
}

TEST(CardSettings, RefusedAndUnreadableValuesAreTold) {
  struct Case {
    std::vector<std::string> texts;
    Applied expected;
    std::size_t problems;
  };
  const Case cases[] = {
      {{"ribbonType=4", "dmCopies=3"}, Applied::kAll, 0},
      {{"ribbonType=99"}, Applied::kRefused, 1},
      {{"ribbonType=99", "dmCopies=0"}, Applied::kRefused, 2},
      {{"noSuchField=1"}, Applied::kUnreadable, 1},
  };
  for (const Case& c : cases) {
    devmode::SettingsRecord record(devmode::Form::Wide);
    std::string error;
    auto base = BaseSettings(nullptr, u"Orvane", &error);
    ASSERT_TRUE(base) << error;
    std::vector<std::string> problems;
    EXPECT_EQ(ApplySettings(c.texts, u"Orvane", *base, &problems), c.expected) << c.texts[0];
    EXPECT_EQ(problems.size(), c.problems) << c.texts[0];
  }
}

TEST(CardTracks, LengthAndCharactersAreChecked) {
  EXPECT_EQ(CheckTrack(2, "1234567890"), "");
  EXPECT_EQ(CheckTrack(1, std::string(127, 'A')), "");
  EXPECT_EQ(CheckTrack(1, std::string(128, 'A')), "track 1 holds at most 127 characters");
  EXPECT_EQ(CheckTrack(3, "12\n3"), "track 3 takes printable ASCII characters only");
  EXPECT_EQ(CheckTrack(2, "caf\xc3\xa9"), "track 2 takes printable ASCII characters only");
}

}  // namespace
}  // namespace cardjob
