// The shared card-job pieces: the friendly choices and the settings checks
// that both `orvane print` and the printer application use.
#include <gtest/gtest.h>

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
      // Only the last value given for a field is the one asked for.
      {{"ribbonType=99", "ribbonType=4"}, Applied::kAll, 0},
      {{"ribbonType=4", "ribbonType=99"}, Applied::kRefused, 1},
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

}  // namespace
}  // namespace cardjob
