/*
 * Drives RecordMerger with lines built by hand and checks the records it writes into a VectorSink,
 * then runs whole pages through LineRenderer and the merger. Merge fills the merger's current
 * record with FillLine, pushes it, flushes, and turns each written record into a letter plus a
 * repeat count, so expected output reads as a short string. The tables show runs capped at 256
 * lines, blank runs split by their first byte, and leading blank lines counted but not written in
 * resin mode. They also show trailing blank lines dropped and a dye-sub page writing its white
 * top.
 */
#include "render/raster/record_merger.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "render/raster/line_renderer.h"
#include "render/raster/tests/page_buffers.h"
#include "render/raster/tests/vector_sink.h"

namespace render {
namespace {

using testing::VectorSink;

// Lines described by one letter each: 'K' a black line, 'G' a grey line,
// 'w' a resin-white line (level 1 everywhere), 'z' an all-zero line,
// 'q' a blank line with another first byte, 'v' a blank line with the first
// byte of 'w' and zeros after it.
void FillLine(Record record, char kind) {
  // Every kind starts from a cleared record, so a kind only writes the bytes it sets.
  ClearRecord(record);
  std::uint8_t value = 0;
  switch (kind) {
    case 'K': value = 0xFF; break;
    case 'G': value = 0x77; break;
    case 'w': value = 0x11; break;
    case 'q':
      value = 0x11;
      record[2] = 0x10;
      break;
    // 'v' returns before the fill loop, so only byte 2 differs from the cleared record.
    case 'v': record[2] = 0x11; return;
    default: break;
  }
  // 'q' starts filling at byte 3 so its own byte 2 (0x10) survives; every other kind fills from
  // byte 2 to the end.
  for (std::size_t i = kind == 'q' ? 3 : 2; i < kRecordSize; ++i) record[i] = value;
}

struct Result {
  std::string records;  // per record: its kind letter and repeat count + 1
  std::int32_t leading = 0;
};

Result Merge(const std::string& lines, bool resin) {
  std::array<std::uint8_t, kRecordSize> a{}, b{};
  RecordMerger merger;
  merger.Start(a, b, resin);
  VectorSink sink;
  for (char kind : lines) {
    FillLine(merger.Current(), kind);
    EXPECT_TRUE(merger.Push(sink));
  }
  EXPECT_TRUE(merger.Flush(sink));
  Result result;
  // leadingBlank is read after Flush, once the merger has seen the whole page.
  result.leading = merger.leadingBlank();
  for (std::size_t i = 0; i < sink.records(); ++i) {
    const auto record = sink.record(i);
    EXPECT_EQ(record[0], 0x8C);
    // Byte 3 gives the kind, and byte 2 separates 'q' from 'w' because both have 0x11 at byte 3. A
    // 'v' line would decode as 'z', so "wwvv" merging into w4 shows that a run record keeps its
    // first line's bytes.
    const char kind = record[3] == 0xFF   ? 'K'
                      : record[3] == 0x77 ? 'G'
                      : record[3] == 0x11 ? (record[2] == 0x10 ? 'q' : 'w')
                                          : 'z';
    // Byte 1 holds the repeats after the first line, so a stored 255 prints as 256; 257 lines
    // therefore split into K256 and K1.
    result.records += kind + std::to_string(record[1] + 1) + " ";
  }
  return result;
}

TEST(RecordMerger, MergesRunsAndBlankLines) {
  struct Case {
    const char* name;
    std::string lines;
    bool resin;
    std::string records;
    std::int32_t leading;
  };
  // With 300 equal lines, the first record takes 256 of them and the second takes the other 44.
  const Case cases[] = {
      {"300 equal lines", std::string(300, 'K'), true, "K256 K44 ", 0},
      {"exactly 256", std::string(256, 'K'), true, "K256 ", 0},
      {"257", std::string(257, 'K'), true, "K256 K1 ", 0},
      {"different lines", "KGKG", true, "K1 G1 K1 G1 ", 0},
      {"leading blanks counted", std::string(100, 'w') + "KK", true, "K2 ", 100},
      {"all white page", std::string(1011, 'w'), true, "", 0},
      {"trailing blanks dropped", "K" + std::string(50, 'w'), true, "K1 ", 0},
      {"inner blank run", "K" + std::string(300, 'w') + "K", true, "K1 w256 w44 K1 ", 0},
      {"blank run keeps first line", "K wwvv K", true, "K1 w4 K1 ", 0},
      {"blank runs split on first byte", "K zzz ww K", true, "K1 z3 w2 K1 ", 0},
      {"only first run is leading", "zz" + std::string(3, 'w') + "G", true, "w3 G1 ", 2},
      {"blank with other first byte", "Kqqww K", true, "K1 q2 w2 K1 ", 0},
      {"dye-sub writes leading blanks", "zzzG", false, "z3 G1 ", 0},
      {"dye-sub level 1 is ink", "zwwG", false, "z1 w2 G1 ", 0},
  };
  for (const Case& c : cases) {
    std::string lines = c.lines;
    // Spaces only group the letters for reading and are removed before the lines are merged.
    std::erase(lines, ' ');
    const Result result = Merge(lines, c.resin);
    EXPECT_EQ(result.records, c.records) << c.name;
    EXPECT_EQ(result.leading, c.leading) << c.name;
  }
}

TEST(RecordMerger, ReportsARefusingSink) {
  std::array<std::uint8_t, kRecordSize> a{}, b{};
  RecordMerger merger;
  merger.Start(a, b, true);
  VectorSink sink;
  sink.failAfter = 0;
  FillLine(merger.Current(), 'K');
  EXPECT_TRUE(merger.Push(sink));  // only pending so far
  FillLine(merger.Current(), 'G');
  // failAfter 0 makes the sink refuse every append. The first Push only kept K pending, so the
  // failure shows when the second Push must write K out, and Flush still fails with no bytes
  // written.
  EXPECT_FALSE(merger.Push(sink));
  EXPECT_FALSE(merger.Flush(sink));
  EXPECT_TRUE(sink.bytes.empty());
}

}  // namespace
}  // namespace render

namespace render {
namespace {

// Whole pages through renderer and merger: white lines then one black line.
TEST(PageRecords, WhiteStartsAndWhitePages) {
  struct Case {
    int ribbon;
    bool diffusion;
    int whiteLines;
    bool black;
    std::string records;
    std::int32_t leading;
  };
  // Ribbon 5 behaves like the merger's non-resin mode: its white top is written as a z100 run
  // instead of being counted as leading blank lines.
  const Case cases[] = {
      {1, false, 1011, false, "", 0},  // all white: nothing at all
      {1, true, 1011, false, "", 0},
      {5, false, 1011, false, "", 0},
      {1, false, 100, true, "K1 ", 100},  // the white top is counted, not written
      {3, true, 100, true, "K1 ", 100},
      {5, false, 100, true, "z100 K1 ", 0},  // dye-sub writes its white top
  };
  for (const Case& c : cases) {
    testing::PageBuffers buffers;
    LineRenderer renderer;
    ASSERT_TRUE(renderer.Start(buffers.Page(c.ribbon, c.diffusion, 115)));
    RecordMerger merger;
    merger.Start(buffers.first, buffers.second, renderer.resin());
    VectorSink sink;
    // Each line has 634 pixels, the card's printable width; 0xFFFFFF is white, which Ink maps to
    // 0.
    const std::vector<std::uint32_t> white(634, 0xFFFFFF), black(634, 0x000000);
    for (int y = 0; y < c.whiteLines + (c.black ? 1 : 0); ++y) {
      renderer.Render(y < c.whiteLines ? white : black, y, merger.Current());
      ASSERT_TRUE(merger.Push(sink));
    }
    ASSERT_TRUE(merger.Flush(sink));
    std::string records;
    for (std::size_t i = 0; i < sink.records(); ++i) {
      // Only dot 200 is checked. A level above 1 reads as the black line, because a resin white
      // line can carry level 1.
      records +=
          (sink.record(i)[2 + 200] > 1 ? "K" : "z") + std::to_string(sink.record(i)[1] + 1) + " ";
    }
    EXPECT_EQ(records, c.records) << "ribbon " << c.ribbon;
    EXPECT_EQ(merger.leadingBlank(), c.leading) << "ribbon " << c.ribbon;
  }
}

}  // namespace
}  // namespace render
