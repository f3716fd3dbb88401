/*
 * Checks the wide-to-narrow offset mapping, that the field table fits the record without overlap,
 * the defaults built for each form, and the per-element rules of the picture-control block.
 */
#include <gtest/gtest.h>

#include "common/devmode/settings_fields.h"
#include "common/devmode/settings_invariants.h"
#include "common/devmode/tests/settings_test_support.h"

namespace devmode {
namespace {

using testing::Defaults;
using testing::Get;

// Public fields after the device name shift by 32 bytes and those after the form name by 64; the
// private part, from the signature on, shifts by the same 64 bytes.
TEST(SettingsLayout, NarrowFormMovesOnlyThePublicFields) {
  struct Case {
    std::size_t wide, narrow;
  } cases[] = {{off::kSpecVersion, 32}, {off::kSize, 36},        {off::kFields, 40},
               {off::kPaperSize, 46},   {off::kPaperLength, 48}, {off::kPaperWidth, 50},
               {off::kCollate, 68},     {off::kFormName, 70},    {off::kICMMethod, 124},
               {off::kICMIntent, 128},  {off::kSignature, 156},  {off::kColorAdjustment, 1252}};
  for (const Case& c : cases) {
    EXPECT_EQ(PhysicalOffset(Form::Narrow, c.wide), c.narrow) << c.wide;
    EXPECT_EQ(PhysicalOffset(Form::Wide, c.wide), c.wide);
  }
}

// A field's size is its slot count times its slot width, or 64 bytes for a 32-character wide name,
// or two bytes per character for other texts. Each field must start at or after the previous
// field's end.
TEST(SettingsLayout, FieldTableIsOrderedAndNonOverlapping) {
  std::size_t end = 0;
  for (const FieldDef& f : AllFields()) {
    std::size_t size =
        SlotCount(f) ? SlotCount(f) * SlotWidth(f) : (f.type == FieldType::Name ? 64 : 2 * f.count);
    EXPECT_GE(f.offset, end) << f.name;
    end = f.offset + size;
    if (f.offset == off::kDyeSubIntensity) end += 2;  // i16 followed by padding
  }
  // Every field ends before the colour-adjustment block at the end of the private part.
  EXPECT_LE(end, std::size_t{off::kColorAdjustment});
}

// Values are compared as FormatField prints them. Every default is the same in both forms except
// dmSize, which is the form's public size.
TEST(SettingsDefaults, EveryFieldHasItsModelDefault) {
  struct Case {
    std::string_view name;
    std::size_t index;
    std::string wide, narrow;
  } cases[] = {
      {"dmSpecVersion", 0, "1025", "1025"},
      {"dmDriverVersion", 0, "339", "339"},
      {"dmSize", 0, "220", "156"},
      {"dmDriverExtra", 0, "1120", "1120"},
      {"dmPaperSize", 0, "257", "257"},
      {"dmDefaultSource", 0, "256", "256"},
      {"dmPrintQuality", 0, "300", "300"},
      {"dmColor", 0, "2", "2"},
      {"dmICMMethod", 0, "1", "1"},
      {"signature", 0, "0x4F454D44", "0x4F454D44"},
      {"modelCaps", 0, "0x60018500", "0x60018500"},
      {"modelCaps2", 0, "0x001A31F3", "0x001A31F3"},
      {"modelCaps3", 0, "0x00001800", "0x00001800"},
      {"modelCaps4", 0, "0x00000808", "0x00000808"},
      {"jobOptions", 0, "0x20000410", "0x20000410"},
      {"jobOptions2", 0, "0x00001000", "0x00001000"},
      {"areaOptions", 0, "0x30704000", "0x30704000"},
      {"ribbonType", 0, "1", "1"},
      {"laminateType", 0, "3", "3"},
      {"laminateDwell3", 0, "53", "53"},
      {"trackFormat", 0, "0x02420204", "0x02420204"},
      {"trackFormat", 2, "0x04410204", "0x04410204"},
      {"pictureControls", 11, "511", "511"},
      {"pictureControls", 12, "255", "255"},
      {"resinHeatFront", 1, "-15", "-15"},
      {"resinHeatFront", 4, "-15", "-15"},
      {"resinHeatFront", 5, "0", "0"},
      {"resinHeatBack", 4, "-15", "-15"},
      {"mediaCode", 0, "2", "2"},
      {"dmDeviceName", 0, "Orvane", "Orvane"},
  };
  SettingsRecord wide = Defaults(Form::Wide), narrow = Defaults(Form::Narrow);
  for (const auto& c : cases) {
    EXPECT_EQ(Get(wide, c.name, c.index), c.wide) << c.name << "." << c.index;
    EXPECT_EQ(Get(narrow, c.name, c.index), c.narrow) << c.name << "." << c.index;
  }
  // An empty report means no invariant is broken.
  EXPECT_EQ(CheckSettingsInvariants(wide), "");
  EXPECT_EQ(CheckSettingsInvariants(narrow), "");
}

// A null resolver is accepted, and the 40-character device name is cut to its 32 characters with
// no terminator.
TEST(SettingsDefaults, ColorAdjustmentAndNameBound) {
  SettingsRecord r(Form::Wide);
  ASSERT_TRUE(BuildDefaultSettings(nullptr, r, u"0123456789012345678901234567890123456789"));
  EXPECT_EQ(r.Name(off::kDeviceName), u"01234567890123456789012345678901");
  EXPECT_EQ(r.U16(off::kColorAdjustment), 24);          // caSize
  EXPECT_EQ(r.U16(off::kColorAdjustment + 6), 10000);   // red gamma
  EXPECT_EQ(r.U16(off::kColorAdjustment + 14), 10000);  // reference white
  EXPECT_EQ(r.U16(off::kColorAdjustment + 16), 0);      // contrast
  // The device name never spills into dmSpecVersion.
  EXPECT_EQ(r.U16(off::kSpecVersion), kSpecVersion);
}

// A resolver that returns false makes the whole build fail.
TEST(SettingsDefaults, FailedResolutionFailsTheBuild) {
  SettingsRecord r(Form::Wide);
  EXPECT_FALSE(BuildDefaultSettings([](SettingsRecord&) { return false; }, r, u"x"));
}

// Elements 0 and 11 default to 511, and 12 and 17 to 255. ValidatePictureControls takes each
// incoming element that lies in its own range or equals its own unset value; otherwise the
// target's value stays.
TEST(PictureControls, DefaultsAndPerElementRanges) {
  std::array<std::int16_t, kPictureControlCount> block{};
  DefaultPictureControls(block);
  EXPECT_EQ(block[0], 511);
  EXPECT_EQ(block[11], 511);
  EXPECT_EQ(block[12], 255);
  EXPECT_EQ(block[17], 255);

  std::array<std::int16_t, kPictureControlCount> in{};
  in.fill(0);
  in[0] = 256;   // taken
  in[1] = 257;   // refused
  in[2] = -256;  // taken
  in[3] = 511;   // "not set" taken
  in[12] = 50;   // taken
  in[13] = 51;   // refused
  in[14] = 511;  // not the unset value of the short elements
  in[15] = 255;  // taken
  ValidatePictureControls(block, in);
  EXPECT_EQ(block[0], 256);
  // 257 is out of range, so the target's 511 stays.
  EXPECT_EQ(block[1], 511);
  EXPECT_EQ(block[2], -256);
  EXPECT_EQ(block[3], 511);
  EXPECT_EQ(block[4], 0);
  EXPECT_EQ(block[12], 50);
  EXPECT_EQ(block[13], 255);
  // 511 is the unset value of the wider elements only, so here it is refused and 255 stays.
  EXPECT_EQ(block[14], 255);
  EXPECT_EQ(block[15], 255);
  // Zero is in range, so it replaces the default.
  EXPECT_EQ(block[16], 0);
}

}  // namespace
}  // namespace devmode
