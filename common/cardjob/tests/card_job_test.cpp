// The shared card-job pieces: the friendly choices and the settings checks
// that both `orvane print` and the printer application use.
#include <gtest/gtest.h>

#include "common/cardjob/card_drawing.h"
#include "common/cardjob/card_settings.h"
#include "common/cardjob/track_checks.h"
#include "common/devmode/settings_layout.h"

namespace cardjob {
namespace {

// Both entries for a ribbon must give the identical assignment text, and an unknown value gives
// nullopt rather than an empty string.
TEST(CardChoices, NamesAndNumbersPickTheSameRibbon) {
  const ChoiceTable ribbons = RibbonChoices();
  EXPECT_EQ(Lookup("KO", ribbons), Lookup("4", ribbons));
  EXPECT_EQ(Lookup("KO", ribbons), "ribbonType=4");
  EXPECT_EQ(Lookup("Z", ribbons), std::nullopt);
  EXPECT_EQ(Names(DitherChoices()), "graphics, photo");
  // Card index 1 gives paper number 257 + 1.
  EXPECT_EQ(CardAssignments(1), (std::vector<std::string>{"cardSizeIndex=1", "dmPaperSize=258"}));
}

TEST(CardSettings, RefusedAndUnreadableValuesAreTold) {
  struct Case {
    std::vector<std::string> texts;
    Applied expected;
    std::size_t problems;
  };
  // Counts are of messages: two refused values give two problems, while an unparseable text stops
  // with one message.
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
    // An empty stored span always falls back to the model defaults, so every case starts from the
    // same fresh base.
    auto base = BaseSettings({}, u"Orvane", &error);
    ASSERT_TRUE(base) << error;
    std::vector<std::string> problems;
    // No merged record is asked for; only the outcome and the number of messages are checked.
    EXPECT_EQ(ApplySettings(c.texts, u"Orvane", *base, &problems), c.expected) << c.texts[0];
    EXPECT_EQ(problems.size(), c.problems) << c.texts[0];
  }
}

TEST(CardSettings, AStoredRecordOfOursIsTheBaseAndAnyOtherIsNot) {
  std::string error;
  const auto defaults = BaseSettings({}, u"Orvane", &error);
  ASSERT_TRUE(defaults) << error;
  // A ribbon other than the model's default, so the case shows which record
  // was taken.
  const std::int32_t model_ribbon = defaults->I32(devmode::off::kRibbonType);
  const std::int32_t ribbon = model_ribbon == 4 ? 1 : 4;
  devmode::SettingsRecord stored = *defaults;
  stored.SetI32(devmode::off::kRibbonType, ribbon);
  const std::vector<std::uint8_t> whole(stored.bytes().begin(), stored.bytes().end());
  // One byte short of a wide record, so BaseSettings must ignore it and return the model's own
  // ribbon.
  const std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 1);
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::int32_t ribbon;
  };
  // error is shared by both cases and is only printed when a base is missing.
  for (const Case& c : {Case{whole, ribbon}, Case{cut, model_ribbon}}) {
    const auto base = BaseSettings(c.bytes, u"Orvane", &error);
    ASSERT_TRUE(base) << error;
    EXPECT_EQ(base->I32(devmode::off::kRibbonType), c.ribbon) << c.bytes.size();
  }
}

TEST(TrackChecks, TextTheTrackCannotHoldIsToldWithTheTrackAndItsLimits) {
  std::string error;
  auto settings = BaseSettings({}, u"Orvane", &error);
  ASSERT_TRUE(settings) << error;
  devmode::SettingsRecord no_encoder = *settings;
  // Only the encoder bit is cleared or set, so the encoder is the single difference between the
  // two records.
  no_encoder.SetU32(devmode::off::kModelCaps,
                    settings->U32(devmode::off::kModelCaps) & ~devmode::bits::kMagEncoder);
  devmode::SettingsRecord encoder = *settings;
  encoder.SetU32(devmode::off::kModelCaps,
                 settings->U32(devmode::off::kModelCaps) | devmode::bits::kMagEncoder);
  struct Case {
    Tracks tracks;
    const devmode::SettingsRecord* record;
    std::string start;  // the message begins so; empty when the texts fit
    bool bad_text;
  };
  // The empty-tracks case uses the record without an encoder: with no text given, no encoder is
  // needed.
  const Case cases[] = {
      {{"", "", ""}, &no_encoder, "", false},
      {{"", "12345", ""}, &encoder, "", false},
      {{"", "12345", ""},
       &no_encoder,
       "the printer \"Orvane\" has no magnetic encoder for track 2",
       false},
      {{"", "12\t4", ""},
       &encoder,
       "track 2 cannot carry \"\\t\" (character 3 of \"12\\t4\")",
       true},
      {{"", std::string(200, '1'), ""}, &encoder, "track 2 text is 200 characters long", true},
  };
  for (const Case& c : cases) {
    // Only the start of each message is compared, since the rest lists the track's limits, which
    // depend on its format.
    const auto problem = CheckTracks(c.tracks, *c.record, "Orvane");
    if (c.start.empty()) {
      EXPECT_FALSE(problem) << problem->message;
      continue;
    }
    ASSERT_TRUE(problem) << c.start;
    EXPECT_EQ(problem->message.substr(0, c.start.size()), c.start);
    EXPECT_EQ(problem->bad_text, c.bad_text) << c.start;
  }
}

}  // namespace
}  // namespace cardjob
