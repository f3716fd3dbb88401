/*
 * Tests StreamParser by feeding it byte streams made with the stream builder and recording each
 * sink callback as a short string. Parse can cut the same stream into reads of any size, so a test
 * can compare the events of a whole read with those of split reads. The tests check four things:
 * split reads give the same events as a whole read, each kind of malformed input reports "bad" and
 * then reads the next well-formed block, a cancel ends a block that was cut short, and randomly
 * damaged streams still recover after a cancel.
 */
#include "sim/stream_parser.h"

#include <gtest/gtest.h>

#include <random>

#include "sim/tests/stream_builder.h"

namespace sim {
namespace {

using namespace sim::testing;

// Writes every event as a short text.
class Recorder final : public StreamSink {
 public:
  // Every callback appends here in the order it arrives, so tests compare whole sequences.
  std::vector<std::string> events;
  void OnBlockStart(std::uint32_t n) override { events.push_back("block " + std::to_string(n)); }
  void OnBlockEnd() override { events.push_back("end"); }
  // Commands outside any block get a "top " prefix. The text is the name, then a and b, then the
  // panel letter when set, then the data length when there is data.
  void OnCommand(const Command& c, bool in_block) override {
    std::string e =
        (in_block ? "" : "top ") + c.name + " " + std::to_string(c.a) + " " + std::to_string(c.b);
    if (c.panel) e += std::string(" ") + c.panel;
    if (!c.data.empty()) e += " data" + std::to_string(c.data.size());
    events.push_back(e);
  }
  void OnLineRecord(int repeat, std::span<const std::uint8_t> dots) override {
    // Only the repeat count and the first dot byte are kept.
    events.push_back("line x" + std::to_string(repeat) + " " + std::to_string(dots[0]));
  }
  void OnSingleByte(std::uint8_t b) override { events.push_back("byte " + std::to_string(b)); }
  // The message is dropped; the tests only look for "bad" among the events.
  void OnMalformed(const std::string&) override { events.push_back("bad"); }
};

// The stream goes in slices of chunk bytes, and the last slice is the remainder: 10 bytes at chunk
// 3 are fed as 3, 3, 3 and 1. chunk must be at least 1 for the loop to advance.
std::vector<std::string> Parse(const Bytes& stream, std::size_t chunk) {
  Recorder r;
  StreamParser p(r);
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    p.Feed(std::span(stream).subspan(at, std::min(chunk, stream.size() - at)));
  }
  return r.events;
}

// One card holding every item kind the parser reports: a 512-byte zero block, commands in blocks,
// a magnetic track, position commands, a ribbon block, a panel with one record repeated 3 times,
// two single-byte blocks, and three commands after the last block. Only dot 200 is set, so the
// record's first dot byte stays 0 and it prints as "line x3 0".
Bytes FullCard() {
  std::vector<int> dots(768, 0);
  dots[200] = 7;
  return Block(Bytes(512, 0)) + Block(Cmd("R") + Cmd("XZ")) + Block(Cmd("W")) +
         Block(MagTrack(2, 75, {1, 2, 3})) + Block(Cmd("A5-0020") + Cmd("O0020") + Cmd("o0020")) +
         Ribbon(2, 127) + PanelBlock('3', -12, 200, Record(dots, 3)) + Block({0x84}) +
         Block({0x82}) + CardEnd() + Cmd("Nr") + Cmd("TE3,-5T\r") + Cmd("TF2,1T\r");
}

// Chunks of 385 and 387 lie one byte either side of the 386-byte line record, so the record
// crosses a read boundary.
TEST(StreamParser, ReadsEveryItemWhereverTheReadsSplitIt) {
  const Bytes stream = FullCard();
  const auto whole = Parse(stream, stream.size());
  // Block sizes follow from the builder: Cmd("R") is 4 bytes and Cmd("XZ") 5, giving "block 9".
  // The panel block is a 16-byte start command, a 386-byte record and a 4-byte end, giving 406.
  // The ribbon's two trailing bytes come out as a and b of "J".
  const std::vector<std::string> expected = {
      "block 512",   "end",       "block 9",  "R 0 0",        "XZ 0 0",  "end",      "block 4",
      "W 0 0",       "end",       "block 10", "m 2 75 data3", "end",     "block 26", "A5 -20 0",
      "O 20 0",      "o 20 0",    "end",      "block 6",      "J 2 127", "end",      "block 406",
      "C -12 200 3", "line x3 0", "c 0 0",    "end",          "block 1", "byte 132", "end",
      "block 1",     "byte 130",  "end",      "block 4",      "j 0 0",   "end",      "top Nr 0 0",
      "top TE 3 -5", "top TF 2 1"};
  EXPECT_EQ(whole, expected);
  for (std::size_t chunk : {1u, 2u, 3u, 7u, 385u, 387u}) {
    EXPECT_EQ(Parse(stream, chunk), expected) << "chunk " << chunk;
  }
}

// Each bad input is followed by a well-formed block and fed one byte at a time. The parser must
// report at least one "bad" and still finish with that block's three events.
TEST(StreamParser, ReportsBadInputAndRecoversAtTheNextHeader) {
  struct Case {
    const char* what;
    Bytes bad;
  };
  // "block too long" announces 0x7F000000 bytes. The good block after it is still expected, so the
  // parser may not wait for that much data. "record cut by its block" ends five bytes into a
  // 386-byte record.
  const Case cases[] = {
      {"unknown command", Block(Cmd("XZ") + Cmd("Y"))},
      {"ESC and garbage", Bytes{0x1B, 0x41, 0x42}},
      {"stray byte", Bytes{0x55}},
      {"bad header digits", Bytes{0x1B, '_', '1', '0', 0, 0, 0, 1, 0}},
      {"block too long", Bytes{0x1B, '_', '0', '0', 0x7F, 0, 0, 0}},
      {"panel start without end", Block(Cmd("C3,10,0,0" + std::string(40, '1')))},
      {"panel start bad field", Block(Cmd("C3,1x,0,0;"))},
      {"record cut by its block", Block(Bytes{0x8C, 0, 1, 2, 3})},
      {"setting write without comma", Cmd("TE35T\r")},
      {"position with a letter", Block(Cmd("O12a4"))},
      {"track digit 4", Block(Cmd("m4") + Bytes{75, 0})},
  };
  // Its content is the 5-byte Cmd("XZ"), hence the "block 5" expected below.
  const Bytes good = Block(Cmd("XZ"));
  for (const auto& c : cases) {
    const auto events = Parse(c.bad + good, 1);
    ASSERT_FALSE(events.empty()) << c.what;
    EXPECT_NE(std::find(events.begin(), events.end(), "bad"), events.end()) << c.what;
    ASSERT_GE(events.size(), 3u) << c.what;
    EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
              (std::vector<std::string>{"block 5", "XZ 0 0", "end"}))
        << c.what;
  }
}

// After the cancel the last four events must be the cancel itself, seen outside a block, and the
// following block. No "bad" may be reported, although the announced length was never reached.
TEST(StreamParser, CancelEndsTheBlockItLandsIn) {
  // A panel block announced at 10000 bytes, cut off after one record; the
  // cancel's zeros and "XC" arrive where the rest would have been.
  std::vector<int> dots(768, 1);
  // The length bytes 0x00, 0x00, 0x27, 0x10 announce 0x2710 = 10000 bytes. Only the 12-byte start
  // command and the 386-byte record follow.
  Bytes cut = Bytes{0x1B, '_', '0', '0', 0, 0, 0x27, 0x10} + Cmd("C3,0,0,0;") + Record(dots);
  const auto events = Parse(cut + Bytes(512, 0) + Cmd("XC") + Block(Cmd("XZ")), 64);
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(events.end() - 4, events.end()),
            (std::vector<std::string>{"top XC 0 0", "block 5", "XZ 0 0", "end"}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "bad"), 0);
}

// Seed 7 makes the 3000 rounds repeat the same damage on every run. Each round makes 1 to 8 random
// overwrites, deletions or insertions, then reads the stream in a random chunk size from 1 to 500.
TEST(StreamParser, SurvivesRandomBytes) {
  std::mt19937 rng(7);
  const Bytes base = FullCard();
  for (int round = 0; round < 3000; ++round) {
    Bytes s = base;
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = rng() % s.size();
      switch (rng() % 3) {
        case 0: s[at] = static_cast<std::uint8_t>(rng()); break;
        case 1: s.erase(s.begin() + static_cast<std::ptrdiff_t>(at)); break;
        default:
          s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng()));
      }
    }
    // After any damage a fresh block after a full cancel is read again.
    const auto events = Parse(s + Bytes(600, 0) + Cmd("XC") + Block(Cmd("XZ")), 1 + rng() % 500);
    // The fresh block after 600 zeros and "XC" must be the last thing read, whatever the damage
    // before it.
    ASSERT_GE(events.size(), 3u);
    ASSERT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
              (std::vector<std::string>{"block 5", "XZ 0 0", "end"}))
        << "round " << round;
  }
}

}  // namespace
}  // namespace sim
