/*
 * Checks Lookup against the code-to-group rules: the cross-overs, unlisted codes, the code without
 * texts, and that listed groups carry titles and help topics.
 */
#include "common/errortext/error_texts.h"

#include <gtest/gtest.h>

namespace {

using common::errortext::Lookup;

TEST(ErrorTexts, CodesShowTheirGroupsIncludingTheCrossOvers) {
  struct Case {
    int code;
    const char* title;
  } cases[] = {
      {43, "Ribbon Out"},                              // 42 and 43 cross over
      {42, "No Ribbon Installed"}, {6, "Cover Open"},  // code 6 shows group 1
      {10, "Card Hopper Empty"},   {100, "Invalid Password"}, {115, "Check Lamination Material"},
      {1, "General Error"},  // not listed: the general error
      {999, "General Error"},      {-5, "General Error"},
  };
  // Streaming the code puts the failing case into the assertion message.
  for (const auto& c : cases) EXPECT_EQ(Lookup(c.code).title, c.title) << c.code;
}

TEST(ErrorTexts, CodeFourLandsOnAGroupWithoutTexts) {
  auto t = Lookup(4);
  EXPECT_EQ(t.group, 91);
  EXPECT_TRUE(t.title.empty());
  EXPECT_TRUE(t.help_topic.empty());
}

TEST(ErrorTexts, EveryListedGroupHasATitleAndHelpTopic) {
  for (int code = 0; code <= 120; ++code) {
    auto t = Lookup(code);
    // Group 91 has no texts, so it is skipped. Unlisted codes fall back to the general error and
    // go through the same checks.
    if (t.group == 91) continue;
    EXPECT_FALSE(t.title.empty()) << code;
    EXPECT_EQ(t.help_topic.substr(0, 10), "TS_LOOKUP/") << code;
  }
}

}  // namespace
