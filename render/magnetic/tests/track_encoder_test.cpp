/*
 * Tests the magnetic track encoder: how DecodeTrackFormat reads a packed 32-bit format word, the
 * exact bytes of one command, round trips of many formats through the test reader, and what
 * BuildTrackCommands writes and returns on success and failure. Encode wraps EncodeTrack with
 * scratch buffers, always for track character '2', and keeps the n command bytes it reports.
 */
#include "render/magnetic/track_encoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "render/magnetic/tests/track_reader.h"
#include "render/raster/tests/vector_sink.h"

namespace render {
namespace {

using testing::ReadCommand;
using testing::ReaderFormat;
using testing::VectorSink;

constexpr std::uint32_t kTrack1 = 0x02420204;  // 210 bpi, 7 bits, odd, offset 32, even LRC
constexpr std::uint32_t kTrack2 = 0x04410201;  // 75 bpi, 5 bits, odd, offset 48, even LRC
constexpr std::uint32_t kTrack3 = 0x04410204;  // 210 bpi, the same characters

struct Pool {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kTrackBuffers * kTrackBufferSize);
  void Set(int track, const std::string& text) {
    // Copies the text with its terminator into buffer track - 1.
    std::memcpy(bytes.data() + (track - 1) * kTrackBufferSize, text.c_str(), text.size() + 1);
  }
};

std::vector<std::uint8_t> Encode(const TrackFormat& format, const std::string& text,
                                 TrackPadding padding = {}) {
  std::array<std::uint8_t, kTrackBufferSize> chars{}, bits{};
  std::array<std::uint8_t, kTrackCommandMax> command{};
  const std::size_t n =
      EncodeTrack(format, '2', {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                  padding, chars, bits, command);
  return {command.begin(), command.begin() + n};
}

TEST(TrackFormat, DecodesTheFiveGroupsAndRefusesOthers) {
  const auto t1 = DecodeTrackFormat(kTrack1);
  ASSERT_TRUE(t1);
  EXPECT_EQ(t1->density, 210);
  EXPECT_EQ(t1->leadingBits, 62);
  EXPECT_EQ(t1->charBits, 7);
  EXPECT_EQ(t1->charParity, Parity::Odd);
  EXPECT_EQ(t1->lrc, Parity::Even);
  EXPECT_EQ(t1->asciiOffset, 32);
  const auto mid = DecodeTrackFormat(0x01110402);
  ASSERT_TRUE(mid);
  EXPECT_EQ(mid->density, 128);
  EXPECT_EQ(mid->trailingBits, 32);
  EXPECT_EQ(mid->lrc, Parity::Odd);
  EXPECT_EQ(mid->charBits, 5);
  EXPECT_EQ(mid->charParity, Parity::None);
  EXPECT_EQ(mid->asciiOffset, 0);
  // Each word differs from kTrack1 in one byte and must be refused by both the check and the
  // decoder.
  for (std::uint32_t bad : {0x02420200u, 0x02420203u, 0x02420004u, 0x02460204u, 0x02020204u,
                            0x06420204u, 0x00420204u}) {
    EXPECT_FALSE(IsValidTrackFormat(bad)) << std::hex << bad;
    EXPECT_FALSE(DecodeTrackFormat(bad)) << std::hex << bad;
  }
  EXPECT_EQ(TrackCapacity(*DecodeTrackFormat(kTrack2)), 198);
  EXPECT_EQ(TrackCapacity(JisTwoFormat()), 72);
}

TEST(TrackEncoder, Track2ExampleBitByBit) {
  // 22 zero bits, then 1, 2, 3 and the LRC 0 as 5-bit odd-parity characters
  // (00001, 00010, 10011, 10000), low bit first.
  const std::vector<std::uint8_t> expected = {0x1B, 0x00, 0x02, 0x6D, '2',  75,  6,
                                              0x00, 0x00, 0x40, 0x10, 0x13, 0x02};
  EXPECT_EQ(Encode(*DecodeTrackFormat(kTrack2), "123"), expected);

  // With padding to the CR-80 length: (1014 * 75 / 300 - 22) / 8 = 28 bytes in all.
  std::vector<std::uint8_t> padded = Encode(*DecodeTrackFormat(kTrack2), "123", {true, 1014});
  ASSERT_EQ(padded.size(), 7u + 28u);
  EXPECT_EQ(padded[6], 28);
  // The padding is 22 zero bytes ahead of the data, so the unpadded 6 data bytes sit at 29 to 34:
  // 7 + 22 + 6 = 35.
  for (int i = 7; i < 7 + 22; ++i) ASSERT_EQ(padded[i], 0) << i;
  EXPECT_TRUE(std::equal(expected.begin() + 7, expected.end(), padded.begin() + 29));
}

TEST(TrackEncoder, ReadsBackWhatWasEncoded) {
  struct Case {
    const char* name;
    TrackFormat format;
    // Reader fields follow ReaderFormat's order; parity and LRC are 0 for none, 1 for even and 2
    // for odd, matching the Parity values of the decoded formats.
    ReaderFormat reader;
    std::string text;
    std::string read;  // what a reader gets back
    int padding;
    TrackPadding pad;
  };
  const std::string digits127(127, '7');
  const std::string letters127(127, 'Q');
  // On a 5-bit track with offset 48 only the low bits survive, so 'a' reads back as '1' and a
  // space as '0'; JIS II texts stop at 69 characters and the 8-bit 128 bpi track at 117.
  const Case cases[] = {
      {"track 1 default",
       *DecodeTrackFormat(kTrack1),
       {210, 62, 7, 2, 1, 32, false},
       "ORVANE CARD 42^DOE/JANE",
       "ORVANE CARD 42^DOE/JANE",
       0,
       {}},
      {"track 2 default",
       *DecodeTrackFormat(kTrack2),
       {75, 22, 5, 2, 1, 48, false},
       "1234567890=4912",
       "1234567890=4912",
       0,
       {}},
      {"track 3 default",
       *DecodeTrackFormat(kTrack3),
       {210, 62, 5, 2, 1, 48, false},
       "0198765",
       "0198765",
       0,
       {}},
      {"track 3 padded",
       *DecodeTrackFormat(kTrack3),
       {210, 62, 5, 2, 1, 48, false},
       "0198765",
       "0198765",
       80 - 13,
       {true, 1014}},
      {"padding limited to 127 bytes",
       *DecodeTrackFormat(kTrack3),
       {210, 62, 5, 2, 1, 48, false},
       "55",
       "55",
       127 - 10,
       {true, 9000}},
      {"128 bpi, no parity, odd LRC",
       *DecodeTrackFormat(0x01110402),
       {128, 40, 5, 0, 2, 0, false},
       "\x01\x02\x1F\x10",
       "\x01\x02\x1F\x10",
       0,
       {}},
      {"8 bits, even parity, no LRC",
       *DecodeTrackFormat(0x01240104),
       {210, 62, 8, 1, 0, 0, false},
       "AZ09",
       "AZ09",
       0,
       {}},
      {"127 digits fit on track 2",
       *DecodeTrackFormat(kTrack2),
       {75, 22, 5, 2, 1, 48, false},
       digits127,
       digits127,
       0,
       {}},
      {"8-bit 128 bpi track cut at 117",
       *DecodeTrackFormat(0x01440202),
       {128, 40, 8, 2, 1, 0, false},
       letters127,
       letters127.substr(0, 117),
       0,
       {}},
      {"lower case on a 5-bit track keeps the low bits",
       *DecodeTrackFormat(kTrack2),
       {75, 22, 5, 2, 1, 48, false},
       "abc",
       "123",
       0,
       {}},
      {"space below the offset",
       *DecodeTrackFormat(kTrack2),
       {75, 22, 5, 2, 1, 48, false},
       "1 2",
       "102",
       0,
       {}},
      {"JIS II", JisTwoFormat(), {210, 64, 8, 1, 1, 0, true}, "ABC123", "ABC123", 0, {}},
      {"JIS II ignores padding",
       JisTwoFormat(),
       {210, 64, 8, 1, 1, 0, true},
       "X",
       "X",
       0,
       {true, 1014}},
      {"JIS II cut at 69",
       JisTwoFormat(),
       {210, 64, 8, 1, 1, 0, true},
       letters127,
       letters127.substr(0, 69),
       0,
       {}},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> command = Encode(c.format, c.text, c.pad);
    ASSERT_FALSE(command.empty()) << c.name;
    // Byte 6, the data length, never exceeds the format's maxBytes, and JIS II always writes 80.
    EXPECT_LE(command[6], c.format.maxBytes) << c.name;
    if (c.format.jis) {
      EXPECT_EQ(command[6], 80) << c.name;
    }
    const testing::ReadTrack read = ReadCommand(command, c.reader, c.padding);
    EXPECT_EQ(read.error, "") << c.name;
    EXPECT_EQ(read.text, c.read) << c.name;
  }
}

TEST(TrackEncoder, BuildsTheCommandsOfTracksWithText) {
  Pool pool;
  pool.Set(1, "HELLO");
  pool.Set(3, "42");
  VectorSink sink;
  ASSERT_EQ(BuildTrackCommands(TrackSettings{}, pool.bytes, sink), TrackResult::Ok);
  const std::vector<std::uint8_t> first = Encode(*DecodeTrackFormat(kTrack1), "HELLO");
  const std::vector<std::uint8_t> third = Encode(*DecodeTrackFormat(kTrack3), "42");
  // Track 2 has no text, so the sink holds only the commands of tracks 1 and 3, in that order,
  // each as Encode builds it but with byte 4 set to the track's digit.
  ASSERT_EQ(sink.bytes.size(), first.size() + third.size());
  EXPECT_EQ(sink.bytes[4], '1');
  EXPECT_TRUE(std::equal(first.begin() + 5, first.end(), sink.bytes.begin() + 5));
  EXPECT_EQ(sink.bytes[first.size() + 4], '3');

  TrackSettings jis;
  jis.jis = true;
  VectorSink jisSink;
  ASSERT_EQ(BuildTrackCommands(jis, pool.bytes, jisSink), TrackResult::Ok);
  // With JIS set, both texts are written as JIS II commands of 7 + 80 bytes, each marked with '2'.
  ASSERT_EQ(jisSink.bytes.size(), 2u * (7 + 80));
  EXPECT_EQ(jisSink.bytes[4], '2');
  EXPECT_EQ(jisSink.bytes[87 + 4], '2');
}

TEST(TrackEncoder, FailuresChangeNothing) {
  Pool pool;
  pool.Set(2, "1");
  TrackSettings bad;
  bad.trackFormat[1] = 0x04410203;  // two densities
  VectorSink sink;
  EXPECT_EQ(BuildTrackCommands(bad, pool.bytes, sink), TrackResult::InvalidData);
  bad.trackFormat = {0, 0x04410201, 0};  // tracks without text are not looked at
  EXPECT_EQ(BuildTrackCommands(bad, pool.bytes, sink), TrackResult::Ok);
  sink.bytes.clear();
  // A pool of four buffers is refused as invalid.
  EXPECT_EQ(
      BuildTrackCommands(TrackSettings{}, std::span(pool.bytes).first(4 * kTrackBufferSize), sink),
      TrackResult::InvalidData);
  // failAfter 0 makes the first write fail, and the empty sink shows no partial command is left
  // behind.
  sink.failAfter = 0;
  EXPECT_EQ(BuildTrackCommands(TrackSettings{}, pool.bytes, sink), TrackResult::WriteFailed);
  EXPECT_TRUE(sink.bytes.empty());

  Pool empty;
  VectorSink none;
  // An all-zero pool has no track with text, so nothing is written and the result is still Ok.
  EXPECT_EQ(BuildTrackCommands(TrackSettings{}, empty.bytes, none), TrackResult::Ok);
  EXPECT_TRUE(none.bytes.empty());
}

}  // namespace
}  // namespace render
