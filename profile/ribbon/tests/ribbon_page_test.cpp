// The ribbon page's rules on a settings record, without any window.
#include "profile/ribbon/ribbon_page.h"

#include <gtest/gtest.h>

#include "common/devmode/settings_merge.h"
#include "common/devmode/settings_record.h"
#include "profile/ribbon/page_fields.h"
#include "profile/ribbon/ribbon_types.h"

namespace {

namespace off = devmode::off;
using devmode::Form;

// A page on the model's default narrow record.
class Page : public ::testing::Test {
 protected:
  // Each test starts from the model's default narrow record, with the context marked valid and
  // loaded.
  void SetUp() override {
    devmode::SettingsRecord defaults(Form::Narrow);
    ASSERT_TRUE(devmode::BuildDefaultSettings(devmode::FormResolver{}, defaults, u"Orvane"));
    record_ = defaults;
    context_.Mark();
    Load();
  }
  // Copies record_ into the context, as running the dialog does.
  void Load() {
    // record_size is the narrow record's own size, so Record() and Fields() cover just the bytes
    // Load copied.
    context_.record_size = record_.size();
    std::copy(record_.bytes().begin(), record_.bytes().end(), context_.record.begin());
  }
  devmode::SettingsRecord Record() const {
    devmode::SettingsRecord r(Form::Narrow);
    // Reads the context rather than record_, so tests see what the page wrote.
    std::copy_n(context_.record.begin(), r.size(), r.bytes().begin());
    return r;
  }
  ribbon::PageFields Fields() { return ribbon::PageFields(context_.Record()); }

  devmode::SettingsRecord record_{Form::Narrow};
  ribbon::PageContext context_;
  // The description points at context_, as the one RunRibbonDialog builds points at its context.
  ribbon::PageDescription description_{&context_};
};

TEST_F(Page, ACodeOutsideTheListSelectsTheFirstEntryAndIsKept) {
  // Stored 7 plus 304 gives 311, beyond 309, so ListPosition falls back to 0. Neither Init nor
  // Refresh writes the ribbon type, so 7 stays in the record.
  record_.SetI32(off::kRibbonType, 7);  // code 311
  Load();
  ribbon::RibbonPage page(&description_);
  ASSERT_EQ(page.Init(), 1);
  ASSERT_EQ(page.Refresh(), 1);
  EXPECT_EQ(page.controls().ribbon, 0);
  EXPECT_EQ(ribbon::ListText(page.controls().ribbon), "K - Standard Resin");
  EXPECT_EQ(Record().I32(off::kRibbonType), 7);
}

TEST_F(Page, InitSelectsTheRecordsValuesAndFallsBackToTheFirstEntry) {
  record_.SetI32(off::kRibbonType, 4);
  record_.SetU32(off::kColorMatching, 2);
  // Colour matching 2 is below its count of 3 and is kept; resin dither 9 is not below 2 and
  // becomes 0.
  record_.SetU32(off::kResinDither, 9);
  record_.SetU32(off::kJobOptions, devmode::bits::kFrontRotation);
  Load();
  ribbon::RibbonPage page(&description_);
  ASSERT_EQ(page.Init(), 1);
  EXPECT_EQ(page.controls().ribbon, 4);
  EXPECT_EQ(page.controls().color_matching, 2);
  EXPECT_EQ(page.controls().resin_dither, 0);
  EXPECT_TRUE(page.controls().rotate_front.checked);
  EXPECT_FALSE(page.controls().rotate_back.checked);
}

TEST_F(Page, EveryRefreshGivesTheBackItsOverlayUnlessPanelsAreSplit) {
  record_.SetU32(off::kJobOptions, 0);
  // With split set, Refresh leaves both fields alone. Without it, jobOptions goes from 0 to
  // kOverlayBack alone, and areaOptions goes from 0x00704000 to 0x20704000.
  record_.SetU32(off::kAreaOptions, 0x00704000);
  Load();
  ribbon::RibbonPage page(&description_);
  page.Init();
  page.split = true;
  page.Refresh();
  EXPECT_FALSE(Fields().OverlayBack());
  page.split = false;
  page.Refresh();  // the refresh at dialog start: OK with no change stores this
  EXPECT_EQ(Record().U32(off::kJobOptions), devmode::bits::kOverlayBack);
  EXPECT_EQ(Record().U32(off::kAreaOptions), 0x20704000u);
}

TEST_F(Page, DisablePrintingDisablesTheListAndTheOptions) {
  record_.SetU32(off::kJobOptions2, devmode::bits::kEncodeOnly);
  record_.SetI16(off::kDuplex, 2);
  Load();
  ribbon::RibbonPage page(&description_);
  page.Init();
  page.Refresh();
  const ribbon::PageControls& c = page.controls();
  EXPECT_TRUE(c.disable_printing.checked);
  EXPECT_FALSE(c.ribbon_enabled);
  for (const ribbon::Box* box :
       {&c.both_sides, &c.split, &c.back_first, &c.back_only, &c.rotate_front, &c.rotate_back})
    EXPECT_FALSE(box->enabled);
  // A selection made through the list still changes the record.
  page.RibbonSelectionChanged(2);
  // RibbonSelectionChanged does not look at the enabled flags, so position 2 still stores code
  // 306.
  EXPECT_EQ(Fields().RibbonCode(), 306);
}

TEST_F(Page, EnableStatesFollowSidesAndBackOnly) {
  struct Case {
    int duplex;
    bool back_only;
    bool both_checked, back_first_enabled, rotate_front_enabled, rotate_back_enabled;
  } cases[] = {
      {1, false, false, false, true, false},
      {1, true, false, false, false, true},
      {2, false, true, true, true, true},
  };
  // Duplex 1 alone disables back-first and back rotation; adding back-only swaps which rotation is
  // enabled; duplex 2 enables all three.
  for (const Case& k : cases) {
    record_.SetI16(off::kDuplex, static_cast<std::int16_t>(k.duplex));
    record_.SetU32(off::kJobOptions2, k.back_only ? devmode::bits::kBackOnly : 0);
    Load();
    ribbon::RibbonPage page(&description_);
    page.Init();
    page.Refresh();
    const ribbon::PageControls& c = page.controls();
    EXPECT_EQ(c.both_sides.checked, k.both_checked) << k.duplex << k.back_only;
    EXPECT_EQ(c.back_first.enabled, k.back_first_enabled) << k.duplex << k.back_only;
    EXPECT_EQ(c.rotate_front.enabled, k.rotate_front_enabled) << k.duplex << k.back_only;
    EXPECT_EQ(c.rotate_back.enabled, k.rotate_back_enabled) << k.duplex << k.back_only;
    EXPECT_FALSE(c.split.enabled) << "no ribbon of this printer splits";
    // Printing is not disabled in any row, so the list and both side boxes are enabled.
    EXPECT_TRUE(c.ribbon_enabled && c.both_sides.enabled && c.back_only.enabled);
  }
}

TEST_F(Page, ARibbonChangeDropsTheSplitFlagAndPrintsOneSide) {
  record_.SetI16(off::kDuplex, 2);
  Load();
  ribbon::RibbonPage page(&description_);
  page.Init();
  // With split set, the ribbon change goes through BothSidesClicked(false): duplex becomes 1,
  // split and back_first are cleared, and the last refresh writes the back overlay.
  page.split = true;
  page.back_first = true;
  page.Refresh();
  page.RibbonSelectionChanged(4);
  EXPECT_EQ(Fields().RibbonCode(), 308);
  EXPECT_FALSE(page.split);
  EXPECT_FALSE(page.back_first);
  EXPECT_EQ(Fields().Duplex(), 1);
  EXPECT_FALSE(page.controls().both_sides.checked);
  // Without the split the back has its overlay again.
  EXPECT_TRUE(Fields().OverlayBack());
}

TEST_F(Page, ARibbonChangeResetsTheLaminationOfSomeLaminatorTypes) {
  struct Case {
    std::uint32_t laminate_type;  // the driver's 0..5; the page's code is -(type + 1)
    bool cleared;
    std::size_t dwell, temp;
  } cases[] = {
      {0, true, off::kLaminateDwell1, off::kLaminateTemp1},   // -1
      {1, true, off::kLaminateDwell1, off::kLaminateTemp1},   // -2
      {4, true, off::kLaminateDwell3, off::kLaminateTemp3},   // -5
      {3, false, off::kLaminateDwell2, off::kLaminateTemp2},  // -4
      {5, false, off::kLaminateDwell3, off::kLaminateTemp3},  // -6
  };
  // Types 0, 1 and 4 (codes -1, -2 and -5) are cleared in slots 1, 1 and 3, while types 3 and 5
  // keep their values.
  for (const Case& k : cases) {
    record_.SetU32(off::kLaminateType, k.laminate_type);
    Load();
    const std::uint16_t dwell = record_.U16(k.dwell), temp = record_.U16(k.temp);
    // The default must be non-zero, or a cleared field could not be told from an untouched one.
    ASSERT_NE(dwell, 0);
    ribbon::RibbonPage page(&description_);
    page.Init();
    // Position 1 stores code 305; whether the reset happens depends only on the laminator type.
    page.RibbonSelectionChanged(1);
    EXPECT_EQ(Record().U16(k.dwell), k.cleared ? 0 : dwell) << k.laminate_type;
    EXPECT_EQ(Record().U16(k.temp), k.cleared ? 0 : temp) << k.laminate_type;
  }
}

TEST_F(Page, BothSidesBoxSetsDuplexAndClearsWhatOneSideCannotHave) {
  record_.SetU32(off::kJobOptions2, devmode::bits::kBackOnly);
  Load();
  ribbon::RibbonPage page(&description_);
  page.Init();
  // Checking the box clears back-only, which a two-sided job cannot have; unchecking it clears
  // back_first, which needs both sides.
  page.BothSidesClicked(true);
  EXPECT_EQ(Fields().Duplex(), 2);
  EXPECT_FALSE(Fields().BackOnly());
  EXPECT_TRUE(page.controls().both_sides.checked);
  page.back_first = true;
  page.BothSidesClicked(false);
  EXPECT_EQ(Fields().Duplex(), 1);
  EXPECT_FALSE(page.back_first);
  EXPECT_FALSE(page.controls().both_sides.checked);
}

TEST_F(Page, WithoutBothValidityMarksEveryMessageIsRefused) {
  const devmode::SettingsRecord before = Record();
  // Case 0 breaks the first mark, case 1 the second, and case 2 leaves the description without a
  // context; Mark() restores both marks each round.
  for (int broken : {0, 1, 2}) {
    context_.Mark();
    if (broken == 0) context_.first_mark = nullptr;
    if (broken == 1) context_.second_mark = nullptr;
    ribbon::PageDescription description{broken == 2 ? nullptr : &context_};
    ribbon::RibbonPage page(&description);
    EXPECT_FALSE(page.valid());
    EXPECT_EQ(page.Init(), 0);
    EXPECT_EQ(page.Refresh(), 0);
    EXPECT_EQ(page.RibbonSelectionChanged(3), 0);
    EXPECT_EQ(page.BothSidesClicked(true), 0);
    EXPECT_FALSE(page.Detect(nullptr));
    // The context's bytes still match, so none of the refused calls wrote anything.
    EXPECT_EQ(Record(), before);
  }
}

TEST(RibbonTypes, ListTextsCodesAndPrinterNumbers) {
  // The names come from the module's string resources, in list order.
  const char* texts[] = {
      "K - Standard Resin", "K - Premium Resin",          "Colored Resin",
      "Metallic Resin",     "KO - Premium Resin/Overlay", "BO - Dye-Sub Black/Overlay"};
  for (int position = 0; position < ribbon::kCodeCount; ++position) {
    EXPECT_EQ(ribbon::ListText(position), texts[position]);
    const int code = ribbon::kFirstCode + position;
    EXPECT_EQ(ribbon::ListPosition(code), position);
    // 309 has no printer number; the other codes count from 1 in list order, and the mapping works
    // both ways.
    if (code == 309) {
      EXPECT_EQ(ribbon::PrinterNumber(code), std::nullopt);
    } else {
      EXPECT_EQ(ribbon::PrinterNumber(code), position + 1);
      EXPECT_EQ(ribbon::CodeOfPrinterNumber(position + 1), code);
    }
  }
  // Numbers outside 1..5 have no code, and codes outside 304..309 select the first entry.
  for (int number : {0, 6, -1}) EXPECT_EQ(ribbon::CodeOfPrinterNumber(number), std::nullopt);
  for (int code : {303, 310, 0}) EXPECT_EQ(ribbon::ListPosition(code), 0);
}

TEST(RibbonTypes, PanelSwatchesOnlyForTextsOfPanelLetters) {
  using ribbon::Swatch;
  const ribbon::Rgb black{0, 0, 0}, white{255, 255, 255}, grey{128, 128, 128};
  EXPECT_EQ(ribbon::PanelSwatches("K - Standard Resin"),
            (std::vector<Swatch>{{'K', white, black}}));
  EXPECT_EQ(ribbon::PanelSwatches("KO - Premium Resin/Overlay"),
            (std::vector<Swatch>{{'K', white, black}, {'O', black, grey}}));
  EXPECT_EQ(ribbon::PanelSwatches("BO - Dye-Sub Black/Overlay"),
            (std::vector<Swatch>{{'B', white, black}, {'O', black, grey}}));
  // Reading stops at the hyphen, so the trailing x is never checked.
  EXPECT_EQ(ribbon::PanelSwatches("YMCKO-x"), (std::vector<Swatch>{{'Y', black, {255, 255, 0}},
                                                                   {'M', black, {255, 0, 255}},
                                                                   {'C', black, {0, 255, 255}},
                                                                   {'K', white, black},
                                                                   {'O', black, grey}}));
  // The blank ends the panel letters, so H is never reached.
  EXPECT_EQ(ribbon::PanelSwatches("F H"), (std::vector<Swatch>{{'F', black, {196, 255, 255}}}));
  // C is a panel letter but o is not, so the whole text gets no swatch.
  EXPECT_TRUE(ribbon::PanelSwatches("Colored Resin").empty());
  EXPECT_TRUE(ribbon::PanelSwatches("Metallic Resin").empty());
  // X is not a panel letter, so the K before it is dropped as well.
  EXPECT_TRUE(ribbon::PanelSwatches("KX - mixed").empty());
}

}  // namespace
