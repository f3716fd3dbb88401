// The limits the track check gives must be the encoder's own: every text the
// check lets through comes back from the stripe unchanged, and the first
// character past the range or the length is one the encoder would change or
// drop.
#include "render/magnetic/track_check.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "render/magnetic/tests/track_reader.h"

namespace render {
namespace {

constexpr TrackSettings kIso{};  // the model's formats: 7-bit track 1, 5-bit tracks 2 and 3
constexpr TrackSettings kJis{{0x02420204, 0x04410201, 0x04410204}, true, {}};

// The text the encoder puts on the stripe, read back with the test reader.
std::string RoundTrip(const TrackSettings& settings, int track, const std::string& text) {
  const TrackFormat format =
      settings.jis ? JisTwoFormat() : *DecodeTrackFormat(settings.trackFormat[track - 1]);
  std::array<std::uint8_t, kTrackBufferSize> chars{}, bits{};
  std::array<std::uint8_t, kTrackCommandMax> command{};
  const std::size_t n =
      EncodeTrack(format, '2', {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                  {}, chars, bits, command);
  const testing::ReaderFormat reader{format.density,
                                     format.leadingBits,
                                     format.charBits,
                                     static_cast<int>(format.charParity),
                                     static_cast<int>(format.lrc),
                                     format.asciiOffset,
                                     format.jis};
  const testing::ReadTrack read = testing::ReadCommand({command.data(), n}, reader, 0);
  EXPECT_EQ(read.error, "") << text;
  return read.text;
}

TEST(TrackCheck, LimitsComeFromTheEncodersFormats) {
  const struct {
    const TrackSettings& settings;
    int track;
    char first, last;
    std::size_t capacity;
    const char* words;
  } cases[] = {
      {kIso, 1, ' ', '_', 127, "space, A-Z, 0-9 and punctuation (\" \" to \"_\")"},
      {kIso, 2, '0', '?', 127, "0-9 and : ; < = > ?"},
      {kIso, 3, '0', '?', 127, "0-9 and : ; < = > ?"},
      {kJis, 1, ' ', '~', 69, "space, A-Z, a-z, 0-9 and punctuation (\" \" to \"~\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.track);
    const TrackLimits limits = LimitsOfTrack(c.settings, c.track);
    EXPECT_EQ(limits.first, c.first);
    EXPECT_EQ(limits.last, c.last);
    EXPECT_EQ(limits.capacity, c.capacity);
    EXPECT_EQ(DescribeTrackCharacters(limits), c.words);
    // Every character of the range, in texts of at most the capacity, and a
    // text of the full length come back.
    for (int from = limits.first; from <= limits.last;) {
      std::string chunk;
      while (from <= limits.last && chunk.size() < limits.capacity)
        chunk.push_back(static_cast<char>(from++));
      EXPECT_EQ(CheckTrackText(limits, chunk).fault, TrackTextFault::None) << chunk;
      EXPECT_EQ(RoundTrip(c.settings, c.track, chunk), chunk);
    }
    const std::string full(limits.capacity, static_cast<char>(limits.last));
    EXPECT_EQ(CheckTrackText(limits, full).fault, TrackTextFault::None);
    EXPECT_EQ(RoundTrip(c.settings, c.track, full), full);
    // One more character would be changed or dropped, and the check says so.
    const std::string before(1, static_cast<char>(limits.first - 1));
    const std::string after(1, static_cast<char>(limits.last + 1));
    for (const std::string& out : {before, after}) {
      const TrackTextCheck check = CheckTrackText(limits, "0" + out);
      EXPECT_EQ(check.fault, TrackTextFault::Character) << out;
      EXPECT_EQ(check.position, 2u);
      EXPECT_EQ(check.character, out);
    }
    EXPECT_EQ(CheckTrackText(limits, full + full.back()).fault, TrackTextFault::Length);
  }
}

TEST(TrackCheck, NamesTheFirstCharacterOutsideTheRange) {
  const TrackLimits track2 = LimitsOfTrack(kIso, 2);
  const struct {
    const char* text;
    TrackTextFault fault;
    std::size_t position;
    const char* character;
  } cases[] = {
      {"1234567890", TrackTextFault::None, 0, ""},
      {"ABC", TrackTextFault::Character, 1, "A"},
      {"12\xC3\xA9"
       "4",
       TrackTextFault::Character, 3, "\xC3\xA9"},  // é: one character
      {"1\t2", TrackTextFault::Character, 2, "\t"},
      {"", TrackTextFault::None, 0, ""},
  };
  for (const auto& c : cases) {
    const TrackTextCheck check = CheckTrackText(track2, c.text);
    EXPECT_EQ(check.fault, c.fault) << c.text;
    EXPECT_EQ(check.position, c.position) << c.text;
    EXPECT_EQ(check.character, c.character) << c.text;
  }
  EXPECT_EQ(CheckTrackText(LimitsOfTrack(kIso, 1), "abc lower").position, 1u);
  EXPECT_EQ(CheckTrackText(LimitsOfTrack(kIso, 1), std::string(500, 'A')).length, 500u);
}

}  // namespace
}  // namespace render
