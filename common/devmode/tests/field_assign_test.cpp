/*
 * Checks parsing of NAME[.INDEX]=VALUE text into field assignments, writing them into a record,
 * and describing what each field accepts.
 */
#include "common/devmode/field_assign.h"

#include <gtest/gtest.h>

#include "common/devmode/tests/settings_test_support.h"

namespace devmode {
namespace {

// Each case gives the wide offset of the indexed element. Heat slots are 4 bytes, so index 2 is +8
// and index 6 lands in the second block. Picture controls are 2 bytes each, and each overlay area
// spans 16 bytes holding four values.
TEST(FieldAssign, ParsesNamesIndexesAndValues) {
  struct Case {
    const char* text;
    std::uint16_t offset;  // wide offset of the element's first slot
    std::vector<std::int64_t> values;
  } cases[] = {
      {"ribbonType=4", off::kRibbonType, {4}},
      {"verticalOffset=-5", off::kVerticalOffset, {-5}},
      {"jobOptions=0x20000510", off::kJobOptions, {0x20000510}},
      {"resinHeatFront.2=95", off::kResinHeatFrontLow + 8, {95}},
      {"resinHeatFront.6=1", off::kResinHeatFrontHigh + 8, {1}},
      {"pictureControls.13=-7", off::kPictureControls + 26, {-7}},
      {"overlayAreasFront.0=100,0,200,1200", off::kOverlayAreasFront, {100, 0, 200, 1200}},
      {"overlayAreasBack.3=1,2,3,4", off::kOverlayAreasBack + 48, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto a = ParseAssignment(c.text, &error);
    ASSERT_TRUE(a) << c.text << ": " << error;
    EXPECT_EQ(a->values, c.values) << c.text;
    SettingsRecord r(Form::Wide);
    ApplyAssignment(r, *a);
    // Only the first value's slot is read here; AssignmentHeld checks every value.
    EXPECT_EQ(LoadSlot(r.At(c.offset), *a->field), c.values[0]) << c.text;
    EXPECT_TRUE(AssignmentHeld(r, *a)) << c.text;
  }
}

// Each malformed text is refused with a non-empty error: a missing value, an unknown name or
// index, a non-number, a wrong value count, a value outside the field's slot, or a text too long
// for its room.
TEST(FieldAssign, RefusesMalformedAssignments) {
  const std::string bad[] = {
      "ribbonType", "noSuchField=1", "ribbonType=four", "resinHeatFront.8=1",
      "overlayAreasFront.0=1,2,3", "overlayAreasFront.0=1,2,3,4,5", "dmCopies=40000",
      "laminateDwell1=-1", "ribbonType=99999999999", "ribbonType.x=1", "trackFormat=0x",
      // Texts longer than their room, which would be cut.
      "dmFormName=" + std::string(kNameChars, 'F'), "smartPath1=" + std::string(kPathChars, 'p')};
  for (const std::string& text : bad) {
    std::string error;
    EXPECT_FALSE(ParseAssignment(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  std::string error;
  // A name keeps room for a terminator, so of its 32-character room only 31 characters are
  // accepted.
  EXPECT_FALSE(ParseAssignment("dmFormName=" + std::string(32, 'F'), &error));
  EXPECT_EQ(error, "dmFormName takes at most 31 characters, not 32");
  const std::string longest = std::string(kNameChars - 1, 'F');
  auto a = ParseAssignment("dmFormName=" + longest, &error);
  ASSERT_TRUE(a) << error;
  // The longest accepted name survives the one-byte-per-character narrow form unchanged.
  SettingsRecord r(Form::Narrow);
  ApplyAssignment(r, *a);
  EXPECT_EQ(r.Name(off::kFormName), std::u16string(longest.begin(), longest.end()));
}

// A zeroed record plus one public assignment leaves exactly that field's dmFields bit set.
TEST(FieldAssign, PublicFieldGetsItsFieldsBit) {
  SettingsRecord r(Form::Narrow);
  testing::Set(r, "dmScale=50");
  EXPECT_EQ(r.U32(off::kFields), DM_SCALE);
  EXPECT_EQ(r.I16(off::kScale), 50);
}

// The text gives a range with its unset value, a single allowed value, or says that the field is
// never taken.
TEST(FieldAssign, DescribesWhatAFieldAccepts) {
  struct Case {
    const char* name;
    std::size_t index;
    const char* text;
  } cases[] = {{"ribbonType", 0, "0..5"},
               {"pictureControls", 3, "-256..256 or 511"},
               {"pictureControls", 15, "-50..50 or 255"},
               {"dmDefaultSource", 0, "256"},
               {"resolutionMode", 0, "0 only"},
               {"modelCaps", 0, "nothing (the field is not taken from a record)"}};
  for (const Case& c : cases) {
    const FieldDef* f = FindField(c.name, c.index);
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(DescribeAccepted(*f, c.index), c.text);
  }
}

}  // namespace
}  // namespace devmode
