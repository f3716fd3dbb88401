/*
 * Checks MergeSettings in both record forms. It covers which incoming fields are taken and which
 * keep the target's value, how the private part's version and size select the tiers that are read,
 * and the paired paper and custom-size rules. It also checks that unusable or truncated input
 * changes nothing it should not. Most cases change one field in a default record, merge it onto
 * fresh defaults with SimpleResolver, and compare the result with Get or AssignmentHeld.
 */
#include <gtest/gtest.h>

#include "common/devmode/settings_fields.h"
#include "common/devmode/tests/settings_test_support.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace devmode {
namespace {

using testing::Defaults;
using testing::Get;
using testing::Set;
using testing::SimpleResolver;

// The target is fresh defaults of the incoming form, because the merge reads the incoming bytes in
// the target's form. A failed merge marks the test but still returns the target.
SettingsRecord Merged(const SettingsRecord& incoming) {
  SettingsRecord target = Defaults(incoming.form());
  EXPECT_TRUE(MergeSettings(SimpleResolver, target, incoming.bytes()));
  return target;
}

// One changed field per row: whether the merge takes it, in both forms.
struct Row {
  const char* assignment;
  bool taken;
};

class MergeRule : public ::testing::TestWithParam<Form> {};

// The rows probe bounds: a value taken at the edge and refused just past it, fields never taken
// whatever their value, and public fields such as dmCollate whose dmFields bit the default target
// lacks.
TEST_P(MergeRule, EachFieldIsTakenOnlyWhenValid) {
  const Row rows[] = {
      {"ribbonType=5", true},
      {"ribbonType=6", false},
      {"ribbonType=-1", false},
      {"dmDefaultSource=256", true},
      {"dmDefaultSource=254", false},
      {"dmDefaultSource=255", false},
      {"dmCopies=10000", true},
      {"dmCopies=10001", false},
      {"dmOrientation=2", true},
      {"dmOrientation=3", false},
      {"dmDuplex=3", true},
      {"dmDuplex=0", false},
      {"dmScale=50", false},
      {"dmCollate=1", false},  // not in the default dmFields
      {"dmPrintQuality=600", false},
      {"jobOptions=0xFFFFFFFF", true},
      {"modelCaps=0", false},
      {"modelCaps2=0", false},
      {"cardSizeIndex=2", false},
      {"resolutionMode=1", false},
      {"dyeSubIntensity=-99", true},
      {"dyeSubIntensity=100", false},
      {"laminateDwell1=10", false},
      {"laminateDwell1=255", true},
      {"laminateTemp2=94", false},
      {"trackFormat.0=0x02420202", true},
      {"trackFormat.0=0x02420206", false},
      {"trackFormat.1=0x04410001", false},
      {"colorMatching=3", false},
      {"resinDither=1", true},
      {"horizontalOffset=-100", true},
      {"verticalOffset=101", false},
      {"reserved452=1", false},
      {"resinHeatFront.2=99", true},
      {"resinHeatFront.2=100", false},
      {"resinHeatFront.6=-99", true},
      {"magEncodingMode=2", false},
      {"reserved484.3=7", false},
      {"areaOptions=0x12345678", true},
      {"mediaCode=0", false},
      {"mediaCode=5", true},
      {"positionAdjust=-101", false},
      {"overlayAreasFront.0=100,0,200,1200", true},
      {"overlayAreasBack.4=825,1200,825,1200", true},
      {"overlayAreasFront.1=826,0,0,0", false},
      {"blackAreasFront.0=0,1201,0,0", false},
      {"overlayAreasFront.2=-1,0,0,0", false},
      {"jobOptions4=0x400", true},
      {"resinHeatBack.7=-5", true},
      {"overlayHeat=-100", false},
      {"smartPath1=C:\\cards\\enc.dat", true},
      {"reservedFlag1236=2", false},
      {"formIndex=1", false},
      {"formFlags=5", false},
  };
  for (const Row& row : rows) {
    SettingsRecord in = Defaults(GetParam());
    // Set writes the value unchecked, so refused values really reach the incoming record.
    Set(in, row.assignment);
    std::string error;
    auto a = ParseAssignment(row.assignment, &error);
    ASSERT_TRUE(a) << error;
    SettingsRecord out = Merged(in);
    EXPECT_EQ(AssignmentHeld(out, *a), row.taken) << row.assignment;
    // A refused field must show exactly the default, not merely differ from the assigned value.
    if (!row.taken) {
      EXPECT_EQ(FormatField(out, *a->field, a->index),
                FormatField(Defaults(GetParam()), *a->field, a->index))
          << row.assignment;
    }
  }
}

TEST_P(MergeRule, OlderRecordsKeepDefaultsOfLaterTiers) {
  SettingsRecord in = Defaults(GetParam());
  in.SetU16(off::kDriverVersion, 0x0120);
  in.SetU16(off::kDriverExtra, 384);
  for (const char* a : {"ribbonType=4", "verticalOffset=7", "resinHeatFront.0=33",  // tiers 0..2
                        "mediaCode=4", "positionAdjust=9", "resinHeatFront.4=11",   // tier 3
                        "jobOptions4=0x8", "smartPath2=x",                          // tier 4
                        "resinHeatBack.0=44", "overlayHeat=5"}) {                   // tier 5
    Set(in, a);
  }
  SettingsRecord out = Merged(in);
  EXPECT_EQ(Get(out, "ribbonType"), "4");
  EXPECT_EQ(Get(out, "verticalOffset"), "7");
  EXPECT_EQ(Get(out, "resinHeatFront", 0), "33");
  EXPECT_EQ(Get(out, "mediaCode"), "2");
  EXPECT_EQ(Get(out, "positionAdjust"), "0");
  EXPECT_EQ(Get(out, "resinHeatFront", 4), "-15");
  EXPECT_EQ(Get(out, "jobOptions4"), "0x00000000");
  EXPECT_EQ(Get(out, "smartPath2"), "");
  EXPECT_EQ(Get(out, "resinHeatBack", 0), "20");
  EXPECT_EQ(Get(out, "overlayHeat"), "0");
}

TEST_P(MergeRule, TierNeedsBothVersionAndSize) {
  // A new version with a short private part reaches only the tiers its size allows.
  SettingsRecord in = Defaults(GetParam());
  in.SetU16(off::kDriverExtra, 300);  // tier 1 by size
  Set(in, "verticalOffset=7");
  // jobOptions2 lies beyond tier 1, so the default version does not help it, and the target keeps
  // 0x00001000.
  Set(in, "jobOptions2=0x40");
  SettingsRecord out = Merged(in);
  EXPECT_EQ(Get(out, "verticalOffset"), "7");
  EXPECT_EQ(Get(out, "jobOptions2"), "0x00001000");
}

// The back heat is not read from a 0x0150 record. After merging it equals the front heat element
// by element, so resinHeatBack.0 becomes 31.
TEST_P(MergeRule, Version0150CopiesFrontHeatToTheBack) {
  SettingsRecord in = Defaults(GetParam());
  in.SetU16(off::kDriverVersion, 0x0150);
  Set(in, "resinHeatFront.0=31");
  Set(in, "resinHeatFront.3=-32");
  Set(in, "resinHeatFront.5=7");
  Set(in, "resinHeatBack.0=-50");  // not taken from a 0x0150 record
  SettingsRecord out = Merged(in);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(Get(out, "resinHeatBack", i), Get(out, "resinHeatFront", i)) << i;
  }
  EXPECT_EQ(Get(out, "resinHeatBack", 0), "31");
  EXPECT_EQ(Get(out, "resinHeatBack", 5), "7");
}

// A wrong signature, version 0x00FF or a 247-byte private size makes the merge skip the whole
// private part, so ribbonType keeps 1. dmCopies from the public part is still taken.
TEST_P(MergeRule, PrivatePartIgnoredWholeButPublicStillMerged) {
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint32_t value;
    bool wide16;
  } cases[] = {{"signature", off::kSignature, 0x4F454D45, false},
               {"version", off::kDriverVersion, 0x00FF, true},
               {"size", off::kDriverExtra, 247, true}};
  for (const Case& c : cases) {
    SettingsRecord in = Defaults(GetParam());
    Set(in, "ribbonType=3");
    Set(in, "dmCopies=4");
    c.wide16 ? in.SetU16(c.offset, static_cast<std::uint16_t>(c.value))
             : in.SetU32(c.offset, c.value);
    SettingsRecord out = Merged(in);
    EXPECT_EQ(Get(out, "ribbonType"), "1") << c.what;
    EXPECT_EQ(Get(out, "dmCopies"), "4") << c.what;
  }
}

TEST_P(MergeRule, PublicFieldsNeedTheirBitInBothRecords) {
  SettingsRecord in = Defaults(GetParam());
  in.SetI16(off::kCopies, 3);
  // The incoming value 3 has no dmCopies bit, so the target keeps 1.
  in.SetU32(off::kFields, in.U32(off::kFields) & ~DM_COPIES);
  EXPECT_EQ(Get(Merged(in), "dmCopies"), "1");
}

// Width and length are taken only together. One value out of range, such as width 25399 or length
// 101601, keeps both target values, and a zero is taken only when its partner is zero too.
TEST_P(MergeRule, CustomSizeIsTakenAsAPair) {
  struct Case {
    int width, length;
    std::string want_w, want_l;
  } cases[] = {{54000, 86000, "54000", "86000"},
               {25399, 86000, "30000", "80000"},
               {54000, 101601, "30000", "80000"},
               {0, 0, "0", "0"},
               {0, 86000, "30000", "80000"}};
  for (const Case& c : cases) {
    SettingsRecord target = Defaults(GetParam());
    Set(target, "customWidth=30000");
    Set(target, "customLength=80000");
    SettingsRecord in = Defaults(GetParam());
    in.SetI32(off::kCustomWidth, c.width);
    in.SetI32(off::kCustomLength, c.length);
    ASSERT_TRUE(MergeSettings(SimpleResolver, target, in.bytes()));
    EXPECT_EQ(Get(target, "customWidth"), c.want_w) << c.width << "x" << c.length;
    EXPECT_EQ(Get(target, "customLength"), c.want_l) << c.width << "x" << c.length;
  }
}

// A path is taken only when a terminator falls inside its kPathChars characters; a shorter path
// clears the rest of its room.
TEST_P(MergeRule, PathsAreTakenOnlyWhenTerminated) {
  SettingsRecord target = Defaults(GetParam());
  Set(target, "smartPath1=" + std::string(40, 'q'));
  SettingsRecord in = Defaults(GetParam());
  in.SetWText(off::kSmartPath1, kPathChars, u"abc");
  ASSERT_TRUE(MergeSettings(SimpleResolver, target, in.bytes()));
  EXPECT_EQ(Get(target, "smartPath1"), "abc");
  // The rest of the 64 characters is cleared, not left from the longer path.
  EXPECT_EQ(target.U16(off::kSmartPath1 + 2 * 5), 0);

  // 64 characters with no terminator are refused, so the earlier abc stays.
  in.SetWText(off::kSmartPath1, kPathChars, std::u16string(64, u'z'));
  ASSERT_TRUE(MergeSettings(SimpleResolver, target, in.bytes()));
  EXPECT_EQ(Get(target, "smartPath1"), "abc");
}

// The target starts with size 300 and name Keep. Each case adds and removes dmFields bits on the
// incoming record and shows how size, lengths and name are taken as a group.
TEST_P(MergeRule, PaperFieldsMergeTogether) {
  struct Case {
    std::uint32_t add_fields, remove_fields;
    int size, length, width;
    const char16_t* name;
    int want_size, want_length, want_width;
    std::u16string want_name;
  } cases[] = {
      // Lengths alone: size and name are cleared.
      {DM_PAPERLENGTH | DM_PAPERWIDTH, 0, 0, 859, 540, u"", 0, 859, 540, u""},
      // Lengths need both bits and both above 0.
      {DM_PAPERLENGTH, DM_PAPERSIZE | DM_FORMNAME, 0, 859, 540, u"", 300, 0, 0, u"Keep"},
      {DM_PAPERLENGTH | DM_PAPERWIDTH, DM_PAPERSIZE | DM_FORMNAME, 0, 0, 540, u"", 300, 0, 0,
       u"Keep"},
      // Size alone: lengths and name cleared.
      {0, 0, 258, 0, 0, u"", 258, 0, 0, u""},
      // Name alone.
      {0, 0, 0, 0, 0, u"CR-79", 0, 0, 0, u"CR-79"},
      // Nothing usable: everything stays.
      {0, 0, 0, 0, 0, u"", 300, 0, 0, u"Keep"},
  };
  for (const Case& c : cases) {
    SettingsRecord target = Defaults(GetParam());
    target.SetI16(off::kPaperSize, 300);
    target.SetName(off::kFormName, u"Keep");
    SettingsRecord in = Defaults(GetParam());
    in.SetU32(off::kFields, (in.U32(off::kFields) | c.add_fields) & ~c.remove_fields);
    in.SetI16(off::kPaperSize, static_cast<std::int16_t>(c.size));
    in.SetI16(off::kPaperLength, static_cast<std::int16_t>(c.length));
    in.SetI16(off::kPaperWidth, static_cast<std::int16_t>(c.width));
    in.SetName(off::kFormName, c.name);
    // Without a resolver the merged paper fields stay visible.
    ASSERT_TRUE(MergeSettings(nullptr, target, in.bytes()));
    EXPECT_EQ(target.I16(off::kPaperSize), c.want_size) << c.size;
    EXPECT_EQ(target.I16(off::kPaperLength), c.want_length) << c.size;
    EXPECT_EQ(target.I16(off::kPaperWidth), c.want_width) << c.size;
    EXPECT_EQ(target.Name(off::kFormName), c.want_name) << c.size;
  }
}

// r is both target and source. The first merge normalises it, after which a second merge must
// change nothing, byte for byte.
TEST_P(MergeRule, MergingARecordOntoItselfChangesNothing) {
  SettingsRecord r = Defaults(GetParam());
  Set(r, "ribbonType=4");
  Set(r, "overlayAreasFront.1=1,2,3,4");
  ASSERT_TRUE(MergeSettings(SimpleResolver, r, r.bytes()));
  SettingsRecord before = r;
  ASSERT_TRUE(MergeSettings(SimpleResolver, r, r.bytes()));
  EXPECT_TRUE(r == before);
}

TEST_P(MergeRule, UnusableIncomingRecordChangesNothing) {
  SettingsRecord target = Defaults(GetParam());
  SettingsRecord before = target;
  std::vector<std::uint8_t> tiny(20, 0xFF);
  // The last error is cleared first so the check sees the value the merge set.
  SetLastError(0);
  // 20 bytes are too short to hold the size fields, so the merge fails before touching the target.
  EXPECT_FALSE(MergeSettings(SimpleResolver, target, tiny));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // An empty span fails the same way.
  EXPECT_FALSE(MergeSettings(SimpleResolver, target, {}));
  EXPECT_TRUE(target == before);
}

TEST_P(MergeRule, TruncatedRecordOnlyYieldsWhatItHolds) {
  // The record claims a full private part but its bytes end inside tier 0.
  SettingsRecord in = Defaults(GetParam());
  Set(in, "ribbonType=3");
  Set(in, "overlayHeat=9");
  // The bytes end 200 bytes into the private part, while its size field still claims the full
  // part.
  std::size_t keep = PublicSize(GetParam()) + 200;
  SettingsRecord out = Defaults(GetParam());
  ASSERT_TRUE(MergeSettings(SimpleResolver, out, in.bytes().first(keep)));
  EXPECT_EQ(Get(out, "ribbonType"), "1");  // the part is too short for tier 0
  // overlayHeat lies in the last tier, so it is not reached either.
  EXPECT_EQ(Get(out, "overlayHeat"), "0");
}

// Each MergeRule test runs once per form, named Wide or Narrow in the test output.
INSTANTIATE_TEST_SUITE_P(BothForms, MergeRule, ::testing::Values(Form::Wide, Form::Narrow),
                         [](const auto& info) {
                           return info.param == Form::Wide ? "Wide" : "Narrow";
                         });

}  // namespace
}  // namespace devmode
