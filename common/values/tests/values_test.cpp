/*
 * Tests how value names are looked up: a case-insensitive match on the text before the first
 * slash, the 255-character cut made before the slash is sought, and each listed name mapping back
 * to its own id.
 */
#include "common/values/values.h"

#include <gtest/gtest.h>

#include <string>

namespace common::values {
namespace {

TEST(ValueNames, LookupIgnoresCaseAndParameter) {
  // Each case pairs a name with the expected id; names that merely start like one, begin with a
  // slash, are empty, or are stored-only names expect kNoValue.
  struct Case {
    std::u16string name;
    ValueId id;
  } cases[] = {
      {u"CardCount", kCardCountId},
      {u"cardcount", kCardCountId},
      {u"CardCount/anything/else", kCardCountId},
      {u"MoveTo/2", kMoveToId},
      {u"InitializeSettings/Orvane 1", kInitializeSettingsId},
      {u"Password", kPasswordId},
      {u"LCDInfo", kLcdInfoId},
      {u"statusinfo", kStatusInfoId},
      {u"CardCounts", kNoValue},
      {u"/CardCount", kNoValue},
      {u"", kNoValue},
      {u"PrinterError", kNoValue},
  };
  for (const Case& c : cases) {
    // The failing name is printed in UTF-8, so the message shows which case broke.
    EXPECT_EQ(IdForValueName(platform::WStringView(c.name)), c.id) << platform::ToUtf8(c.name);
  }
}

TEST(ValueNames, NameIsCutBeforeLookup) {
  // The slash lies past the 255th character, so the whole cut text is the name.
  std::u16string name = u"VersionInfo" + std::u16string(244, u' ') + u"/x";
  EXPECT_EQ(IdForValueName(platform::WStringView(name)), kNoValue);
  // Here the slash is the twelfth character and survives the cut, so "VersionInfo" is found
  // despite the 312-character name.
  std::u16string cut = u"VersionInfo/" + std::u16string(300, u'x');
  EXPECT_EQ(IdForValueName(platform::WStringView(cut)), kVersionInfoId);
}

TEST(ValueNames, EveryNameFindsItsOwnId) {
  for (const ValueName& v : ValueNames()) EXPECT_EQ(IdForValueName(v.name), v.id) << v.name;
  // 25 is the table's 26 entries less its empty closing entry.
  EXPECT_EQ(ValueNames().size(), 25u);
}

}  // namespace
}  // namespace common::values
