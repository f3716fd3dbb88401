/*
 * Checks the ribbon rules that turn a settings record into panel counts, panel heat, ribbon
 * command bytes and panel characters. Each test is a table of settings, built with With or
 * Defaults, and the value expected for them, so a new ribbon type or setting is covered by adding
 * a row.
 */
#include "render/core/ribbon.h"

#include <gtest/gtest.h>

#include "common/devmode/settings_merge.h"
#include "common/devmode/tests/settings_test_support.h"

namespace render {
namespace {

using devmode::testing::Defaults;
using devmode::testing::Set;
using devmode::testing::With;

// The kinds field is a mask of panel kinds joined with |, and sides picks the card faces counted.
// The same ribbon can differ only by duplex: ribbonType=4 counts 2 panels single-sided and 4 with
// dmDuplex=3.
TEST(Ribbon, PanelCounts) {
  struct Case {
    std::initializer_list<const char*> settings;
    std::uint32_t kinds;
    Sides sides;
    int want;
  } cases[] = {
      {{"ribbonType=1", "dmDuplex=2"}, kPrintPanels, Sides::Both, 2},
      {{"ribbonType=4"}, kPrintPanels | kOverlayPanels, Sides::Both, 2},
      {{"ribbonType=4", "dmDuplex=3"}, kPrintPanels | kOverlayPanels, Sides::Both, 4},
      {{"ribbonType=5"}, kResinPanels, Sides::Both, 0},
      {{"ribbonType=5"}, kDyeSubPanels, Sides::Front, 1},
      {{"ribbonType=5"}, kOverlayPanels, Sides::Front, 1},
      {{"ribbonType=1"}, kPrintPanels, Sides::Back, 0},  // single-sided
      {{"ribbonType=1", "dmDuplex=2"}, kOverlayPanels, Sides::Both, 0},
      {{"ribbonType=0"}, kResinPanels, Sides::Front, 1},
  };
  for (const Case& c : cases) {
    // With merges the named settings over the defaults, so each row states only what differs from
    // a default record.
    SettingsRecord s = With(c.settings);
    EXPECT_EQ(PanelCount(s, c.kinds, c.sides), c.want)
        << *c.settings.begin() << " kinds " << c.kinds;
  }
}

// The trailing comments give each ribbon class's base plus 10. The table expects sums above 99 to
// come out as 99: resinHeatFront.2=95 on class 2 gives 99, not 105.
TEST(Ribbon, PanelHeat) {
  struct Case {
    std::initializer_list<const char*> settings;
    Side side;
    PanelType panel;
    int want;
  } cases[] = {
      {{"ribbonType=1"}, Side::Front, PanelType::Print, 10},  // class 2: 0 + 10
      {{"ribbonType=0"}, Side::Front, PanelType::Print, 30},  // class 0: 20 + 10
      {{"ribbonType=2"}, Side::Front, PanelType::Print, -5},  // class 1: -15 + 10
      {{"ribbonType=1", "resinHeatFront.2=95"}, Side::Front, PanelType::Print, 99},
      {{"ribbonType=1", "resinHeatBack.2=-99"}, Side::Back, PanelType::Print, -89},
      {{"ribbonType=5", "dyeSubIntensity=-99"}, Side::Front, PanelType::Print, -73},
      {{"ribbonType=5", "dyeSubIntensity=99"}, Side::Front, PanelType::Print, 99},
      {{"ribbonType=4", "overlayHeat=-99"}, Side::Front, PanelType::Overlay, -88},
      {{"ribbonType=4", "overlayHeat=95"}, Side::Back, PanelType::Overlay, 99},
      // Back side only: the back's heat applies to the single printed side.
      {{"ribbonType=1", "jobOptions2=0x1002", "resinHeatBack.2=7"},
       Side::Front,
       PanelType::Print,
       17},
      {{"ribbonType=1", "jobOptions2=0x1002", "resinHeatFront.2=7"},
       Side::Back,
       PanelType::Print,
       17},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PanelHeat(With(c.settings), c.side, c.panel), c.want)
        << *(c.settings.begin() + 1 - 1);
  }
}

// Loops over every ribbon type from 0 to 5, using the type as an index into codes. Type 5 is the
// only one with kind 38 and print panel character '5'. Every type uses '4' for the overlay panel.
TEST(Ribbon, CommandBytesAndPanelCharacters) {
  const std::uint8_t codes[] = {1, 2, 3, 4, 5, 9};
  for (int type = 0; type <= 5; ++type) {
    SettingsRecord s = Defaults();
    // The type is written straight into the record by offset, so values outside the settings' own
    // range, such as 6 below, can be set.
    s.SetI32(devmode::off::kRibbonType, type);
    auto cmd = RibbonCommandBytes(s);
    ASSERT_TRUE(cmd) << type;
    EXPECT_EQ(cmd->code, codes[type]);
    EXPECT_EQ(cmd->kind, type == 5 ? 38 : 127);
    EXPECT_EQ(PanelChar(s, PanelType::Print), type == 5 ? '5' : '3');
    EXPECT_EQ(PanelChar(s, PanelType::Overlay), '4');
  }
  // An unknown ribbon type yields no command bytes and counts no print panels, rather than falling
  // back to a default type.
  SettingsRecord bad = Defaults();
  bad.SetI32(devmode::off::kRibbonType, 6);
  EXPECT_FALSE(RibbonCommandBytes(bad));
  EXPECT_EQ(PanelCount(bad, kPrintPanels, Sides::Both), 0);
}

}  // namespace
}  // namespace render
