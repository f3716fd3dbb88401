// Whole cards through the driver's entry points, against golden streams and
// the block order each case must show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "common/devmode/tests/settings_test_support.h"
#include "render/driver/entry_points.h"
#include "render/tests/fake_engine.h"
#include "render/tests/stream_reader.h"

namespace render {
namespace {

using devmode::SettingsRecord;
using devmode::testing::With;
using testing::Describe;
using testing::FakeEngine;
using testing::TestDevice;

using Lines = std::vector<std::string>;

// TestDevice::Fill writes this value unchanged into each 32-bit surface pixel; every drawing in
// these tests uses it.
constexpr std::uint32_t kBlack = 0;

// Golden streams sit in the build's RENDER_TESTDATA_DIR as <name>.bin, so the case "two_copies"
// reads two_copies.bin there.
std::string GoldenPath(const std::string& name) {
  return std::string(RENDER_TESTDATA_DIR) + "/" + name + ".bin";
}

// Compares with the checked-in stream; ORVANE_UPDATE_GOLDEN=1 writes it anew.
void ExpectGolden(const std::string& name, const std::vector<std::uint8_t>& stream) {
  // With the variable set, the new stream is written first and then read back, so the comparison
  // below passes and only the file changes.
  if (std::getenv("ORVANE_UPDATE_GOLDEN")) {
    std::ofstream(GoldenPath(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.data()),
               static_cast<std::streamsize>(stream.size()));
  }
  std::vector<std::uint8_t> golden = testing::ReadFileBytes(GoldenPath(name));
  // An absent or empty file reads as an empty vector; this assertion leaves only this helper, and
  // the calling loop goes on with its next case.
  ASSERT_FALSE(golden.empty()) << "missing golden " << name;
  // Compares every byte, beyond the block summaries that Describe gives the callers.
  EXPECT_TRUE(golden == stream) << name << " differs from its golden stream";
}

// A page: a black band across the top and a block lower down, so panel data
// has repeats and a leading blank count.
void DrawCard(const TestDevice& dev, int shift = 0) {
  // Band: columns 0 to 299, rows 100+shift to 149+shift, 50 lines; Fill treats right and bottom as
  // exclusive.
  dev.Fill(0, 100 + shift, 300, 150 + shift, kBlack);
  // Block: columns 400 to 499, rows 600 to 899, 300 lines; it never moves, so a larger shift
  // shortens only the white run between the two.
  dev.Fill(400, 600, 500, 900, kBlack);
}

// Each function draws one page; Print gives each entry its own StartPage and SendPage, in order.
struct Job {
  std::vector<std::function<void(const TestDevice&)>> pages;
};

// Runs a whole document on a fresh fake engine and returns every byte the driver wrote: StartDoc,
// then StartPage, drawing and SendPage per page, then EndDoc.
std::vector<std::uint8_t> Print(const SettingsRecord& s, const Job& job) {
  FakeEngine engine;
  TestDevice dev(engine, &s);
  EXPECT_TRUE(dev.ok());
  // A device that failed to open yields an empty stream, so the caller's comparison fails instead
  // of drawing on a null surface.
  if (!dev.ok()) return {};
  EXPECT_TRUE(DrvStartDoc(dev.surface, const_cast<WCHAR*>(u"card"), 1));
  for (const auto& page : job.pages) {
    EXPECT_TRUE(DrvStartPage(dev.surface));
    page(dev);
    EXPECT_TRUE(DrvSendPage(dev.surface));
  }
  EXPECT_TRUE(DrvEndDoc(dev.surface, 0));
  // Two-sided jobs write nothing until a back page or the end of the document completes the card,
  // so the bytes are only whole after EndDoc.
  return engine.written;
}

Job OnePage() {
  return {{[](const TestDevice& d) { DrawCard(d); }}};
}

TEST(CardStream, GoldenCards) {
  // The band's first and second lines differ from the rest by their heat
  // history; the white between is a blank run; trailing white is dropped.
  const std::string records = "records 10 (1,1,48,1,256,193,1,1,256,42) c";
  // The third field is 200 with the band's 100 leading rows; it reads 220 and 240 when the band
  // starts 10 and 20 rows lower, and 2002 for the back strip that 1001 rows precede.
  const std::string panel = "C3,10,200,0; " + records;
  struct Case {
    const char* name;
    SettingsRecord settings;
    Job job;
    Lines blocks;
  } cases[] = {
      {"default_ribbon1", With({}), OnePage(), {"zero 512", "XZ", "W", "J 2 127", panel, "j"}},
      {"card_size_index_1",
       With({"cardSizeIndex=1", "dmPaperSize=258"}),
       OnePage(),
       {"zero 512", "R XZ", "W", "J 2 127", panel, "j"}},
      {"two_copies",
       With({"dmCopies=2"}),
       OnePage(),
       {"zero 512", "XZ", "W", "J 2 127", panel, "j", "XZ", "W", "J 2 127", panel, "j"}},
      {"two_sided_flip",
       With({"dmDuplex=2"}),
       {{[](const TestDevice& d) { DrawCard(d); },
         [](const TestDevice& d) { d.Fill(0, 0, 50, 10, kBlack); }}},
       {"XZ", "W", "J 2 127", panel, "F", "C3,10,2002,0; records 3 (1,1,8) c", "j"}},
      {"ko_both_overlays",
       With({"ribbonType=4", "dmDuplex=2"}),
       {{[](const TestDevice& d) { DrawCard(d); }, [](const TestDevice& d) { DrawCard(d); }}},
       {"XZ", "W", "J 5 127", panel, "C4,11,0,0; records 4 (256,256,256,243) c", "F",
        "C3,10,222,0; records 9 (1,1,256,42,256,194,1,1,48) c",
        "C4,11,0,0; records 4 (256,256,256,243) c", "j"}},
      {"vertical_offset_minus5",
       With({"verticalOffset=-5"}),
       OnePage(),
       {"zero 512", "XZ", "W", "O0020 o0020", "J 2 127", "C3,10,210,0; " + records, "j"}},
      {"vertical_offset_plus5",
       With({"verticalOffset=5"}),
       OnePage(),
       {"zero 512", "XZ", "W", "O-0020 o-0020", "J 2 127", "C3,10,190,0; " + records, "j"}},
  };
  // In every expected list, "zero 512" opens one-sided documents only; duplex streams start at
  // "XZ", and two copies repeat the card from "XZ" on.
  for (const Case& c : cases) {
    std::vector<std::uint8_t> stream = Print(c.settings, c.job);
    // The case name goes into the failure message, since every case shares this one assertion.
    EXPECT_EQ(Describe(stream), c.blocks) << c.name;
    // Runs even when the block check failed, so with ORVANE_UPDATE_GOLDEN set, the file of every
    // case is rewritten.
    ExpectGolden(c.name, stream);
  }
}

// Block order for the card options: overlay and protective panels,
// lamination, back-side-only jobs, flips, positions and coding options.
TEST(CardStream, CardOptionsShapeTheBlockOrder) {
  // The front has one black line at its top and the back one on its bottom row 1010, which the
  // back's bottom-first reading meets first, so both sides give the same panel p3.
  Job front_back{{[](const TestDevice& d) { d.Fill(0, 0, 10, 1, kBlack); },
                  [](const TestDevice& d) { d.Fill(0, 1010, 10, 1011, kBlack); }}};
  Job one{{[](const TestDevice& d) { d.Fill(0, 0, 10, 1, kBlack); }}};
  // The one-record panel that a single 10-pixel line at the very top produces.
  const std::string p3 = "C3,10,0,0; records 1 (1) c";
  // Appears here only with ribbonType 4 or 5; its four records add up to 1011, the full surface
  // height, and stay the same whatever was drawn.
  const std::string p4 = "C4,11,0,0; records 4 (256,256,256,243) c";
  struct Case {
    const char* what;
    SettingsRecord settings;
    Job job;
    Lines blocks;
  } cases[] = {
      {"no overlay panel on ribbon 1",
       With({"dmDuplex=2"}),
       front_back,
       {"XZ", "W", "J 2 127", p3, "F", p3, "j"}},
      {"KO front overlay only",
       With({"ribbonType=4", "jobOptions=0x410"}),
       one,
       {"zero 512", "XZ", "W", "J 5 127", p3, p4, "j"}},
      {"KO no overlay options",
       With({"ribbonType=4", "jobOptions=0x10"}),
       one,
       {"zero 512", "XZ", "W", "J 5 127", p3, "j"}},
      {"KO protective front",
       With({"ribbonType=4", "dmDuplex=2", "jobOptions2=0x81000"}),
       front_back,
       {"XZ", "W", "J 5 127", p3, "82", "F", p3, p4, "j"}},
      {"front laminated, overlay replaced, flip at end",
       With({"ribbonType=4", "dmDuplex=2", "laminateSide=1", "laminateType=3"}),
       front_back,
       {"XZ", "W", "J 5 127", p3, "F", p3, p4, "F", "j"}},
      {"front laminated type 2, overlay after the front",
       With({"ribbonType=4", "dmDuplex=2", "laminateSide=1", "laminateType=2"}),
       front_back,
       {"XZ", "W", "J 5 127", p3, p4, "F", p3, p4, "j"}},
      {"back laminated type 2, overlay at the card end",
       With({"ribbonType=4", "dmDuplex=2", "laminateSide=2", "laminateType=2"}),
       front_back,
       {"XZ", "W", "J 5 127", p3, p4, "F", p3, p4, "j"}},
      {"back side only flips first",
       With({"ribbonType=1", "jobOptions2=0x1002"}),
       one,
       {"zero 512", "XZ", "W", "J 2 127", "F", p3, "j"}},
      {"early flip",
       With({"jobOptions4=0x8"}),
       one,
       {"zero 512", "XZ", "W", "J 2 127", "F", p3, "j"}},
      {"position adjust",
       With({"positionAdjust=5"}),
       one,
       {"zero 512", "XZ", "W", "A5-0020", "J 2 127", p3, "j"}},
      {"coding options",
       With({"jobOptions2=0x210A0"}),
       one,
       {"zero 512", "XZ", "Q", ">", "w", "J 2 127", p3, "j"}},
      {"dye-sub ribbon",
       With({"ribbonType=5", "dyeSubIntensity=-99", "overlayHeat=-20"}),
       one,
       {"zero 512", "XZ", "W", "J 9 38", "C5,-73,0,0; records 1 (1) c",
        "C4,-9,0,0; records 4 (256,256,256,243) c", "j"}},
  };
  // Only block order is checked here; these cases write no golden files.
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(Print(c.settings, c.job)), c.blocks) << c.what;
  }
}

TEST(CardStream, EncodeOnlyLeavesPanelsOut) {
  FakeEngine engine;
  // With these job options, five blocks are expected, with neither a "J" block nor a panel after
  // "W", although DrawCard still draws on the page.
  SettingsRecord s = With({"jobOptions2=0x1040"});
  TestDevice dev(engine, &s);
  ASSERT_TRUE(dev.ok());
  ASSERT_TRUE(DrvStartDoc(dev.surface, nullptr, 1));
  ASSERT_TRUE(DrvStartPage(dev.surface));
  DrawCard(dev);
  const std::uint8_t track[] = {4, 0, '~', '2', '1', '2'};  // pass-through track text "12"
  // The escape returns 6, the size of the buffer it was handed.
  EXPECT_EQ(DrvEscape(dev.surface, PASSTHROUGH, sizeof track, const_cast<std::uint8_t*>(track), 0,
                      nullptr),
            6u);
  ASSERT_TRUE(DrvSendPage(dev.surface));
  ASSERT_TRUE(DrvEndDoc(dev.surface, 0));
  Lines blocks = Describe(engine.written);
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(blocks[0], "zero 512");
  EXPECT_EQ(blocks[1], "XZ");
  EXPECT_EQ(blocks[2], "W");
  // Only the first six characters of this block's summary are fixed; the rest is left to the
  // golden stream.
  EXPECT_EQ(blocks[3].substr(0, 6), "m2 75 ");
  EXPECT_EQ(blocks[4], "i e");
  ExpectGolden("encode_only", engine.written);
}

TEST(CardStream, SingleSidedPagesAreCardsEach) {
  Job three{{[](const TestDevice& d) { DrawCard(d); }, [](const TestDevice& d) { DrawCard(d, 10); },
             [](const TestDevice& d) { DrawCard(d, 20); }}};
  // Each page becomes its own card from "XZ" to "j"; only the first card is preceded by "zero
  // 512".
  Lines blocks = Describe(Print(With({}), three));
  // The band moves down 10 lines a page; the blank run between shrinks.
  Lines want = {
      "zero 512", "XZ", "W", "J 2 127", "C3,10,200,0; records 10 (1,1,48,1,256,193,1,1,256,42) c",
      "j",        "XZ", "W", "J 2 127", "C3,10,220,0; records 10 (1,1,48,1,256,183,1,1,256,42) c",
      "j",        "XZ", "W", "J 2 127", "C3,10,240,0; records 10 (1,1,48,1,256,173,1,1,256,42) c",
      "j"};
  EXPECT_EQ(blocks, want);
}

TEST(CardStream, TwoSidedOddPageGetsABlankBackAtDocumentEnd) {
  Job three{{[](const TestDevice& d) { DrawCard(d); }, [](const TestDevice& d) { DrawCard(d); },
             [](const TestDevice& d) { d.Fill(0, 0, 10, 1, kBlack); }}};
  // Card 1's back is DrawCard again, so its panel gives the front's runs in reverse: the 300-line
  // block, then the white, then the band ending 1+1+48.
  Lines blocks = Describe(Print(With({"dmDuplex=2"}), three));
  // Card 1 at page 2 (the back read bottom row first: its block comes
  // first), card 2 at document end with the third page's front and no back.
  Lines want = {"XZ",
                "W",
                "J 2 127",
                "C3,10,200,0; records 10 (1,1,48,1,256,193,1,1,256,42) c",
                "F",
                "C3,10,222,0; records 9 (1,1,256,42,256,194,1,1,48) c",
                "j",
                "XZ",
                "W",
                "J 2 127",
                "C3,10,0,0; records 1 (1) c",
                "F",
                "j"};
  EXPECT_EQ(blocks, want);
}

TEST(CardStream, BackPageIsTakenBottomRowFirstRightToLeft) {
  // One black pixel in the top-left corner of both pages: the front meets
  // it on its first line at its first pixel, the back on its last line at its
  // last pixel.
  FakeEngine engine;
  SettingsRecord s = With({"dmDuplex=2"});
  TestDevice dev(engine, &s);
  ASSERT_TRUE(dev.ok());
  ASSERT_TRUE(DrvStartDoc(dev.surface, nullptr, 1));
  for (int page = 0; page < 2; ++page) {
    ASSERT_TRUE(DrvStartPage(dev.surface));
    dev.Fill(0, 0, 1, 1, kBlack);
    ASSERT_TRUE(DrvSendPage(dev.surface));
  }
  const Device& d = dev.device();
  EXPECT_EQ(d.leadingBlankFront, 0);
  // The surface has 1011 rows and the back is read from row 1010 up, so its pixel in row 0 comes
  // after 1010 blank rows.
  EXPECT_EQ(d.leadingBlankBack, 1010);
  // Duplex streams have no "zero 512" block, so block 3 is the front panel after "J 2 127" and
  // block 5 the back panel after "F".
  auto front = testing::ReadBlocks(engine.written)[3].content;
  auto back = testing::ReadBlocks(engine.written)[5].content;
  // leftDot is 2 - 638 + 751 = 115; the back's pixel is the 634th of its line.
  auto level_at = [](const std::vector<std::uint8_t>& block, int x) {
    std::size_t data = block.size() - 4 - 384;  // the one record's data, before PFX c
    // Pixel x below 384 is the low nibble of byte x and pixel x from 384 the high nibble of byte
    // x-384; pixel 748 is the high nibble of byte 364.
    return x < 384 ? block[data + x] & 0x0F : block[data + x - 384] >> 4;
  };
  // 115 is where surface column 0 lands on the front, the leftDot offset.
  EXPECT_GT(level_at(front, 115), 1);
  EXPECT_LE(level_at(front, 115 + 633), 1);  // white keeps its pre-heat level
  // On the back, the same pixel lands 633 dots further right, under the last of the 634 columns,
  // so the line is also taken right to left.
  EXPECT_GT(level_at(back, 115 + 633), 1);
  EXPECT_LE(level_at(back, 115), 1);
}

}  // namespace
}  // namespace render
