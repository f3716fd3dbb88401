/*
 * Tests how track text is taken out of text calls: CaptureSingle on one call, CaptureMulti with a
 * CaptureState carried across calls, and ClearTrackTexts. Each case checks the count returned for
 * each call and which of the three track texts changed. Tracks reads and writes track N's
 * zero-terminated text in buffer N - 1 of the pool.
 */
#include "render/magnetic/text_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/magnetic/track_encoder.h"

namespace render {
namespace {

struct Tracks {
  std::vector<std::uint8_t> pool = std::vector<std::uint8_t>(kTrackBuffers * kTrackBufferSize);
  std::string Text(int track) const {
    return reinterpret_cast<const char*>(pool.data() + (track - 1) * kTrackBufferSize);
  }
  void Set(int track, const std::string& text) {
    std::copy(text.begin(), text.end(), pool.begin() + (track - 1) * kTrackBufferSize);
    // The terminator goes right after the text, so a shorter text fully replaces a longer one.
    pool[(track - 1) * kTrackBufferSize + text.size()] = 0;
  }
};

// A text call of characters, or of glyph indices (character - 29).
struct Call {
  std::u16string chars;
  bool glyphs = false;
  // Cases with top 50 and bottom 80 stand for a different line from the default 10 and 40.
  std::int32_t top = 10, bottom = 40;
  TextRun Run() const { return {chars, glyphs, top, bottom}; }
};

std::u16string U(const std::string& s) { return {s.begin(), s.end()}; }
std::u16string Glyphs(const std::string& s) {
  std::u16string out;
  // Glyph index = character - 29: '~' (126) becomes 97 and 'A' (65) becomes 36.
  for (char c : s) out += static_cast<char16_t>(c - 29);
  return out;
}

TEST(TextCapture, SingleCallTakesMarkedStrings) {
  struct Case {
    const char* name;
    Call call;
    int result;
    int track;  // 0: nothing stored
    std::string text;
  };
  const std::string long200(200, 'L');
  const Case cases[] = {
      {"track 1", {U("~1HELLO")}, 5, 1, "HELLO"},
      {"track 3", {U("~3;123?")}, 5, 3, ";123?"},
      {"track 4 is drawn", {U("~4HELLO")}, 0, 0, ""},
      {"marker and digit only", {U("~2")}, 0, 0, ""},
      {"no marker", {U("x1abc")}, 0, 0, ""},
      {"glyph indices", {Glyphs("~2ABC"), true}, 3, 2, "ABC"},
      {"glyph string with a character digit is not marked",
       {Glyphs("~") + u"2ABC", true},
       0,
       0,
       ""},
      {"127 kept", {U("~1" + long200)}, 127, 1, long200.substr(0, 127)},
      {"stops at a 0", {u"~2AB" + std::u16string(1, 0) + u"CD"}, 5, 2, "AB"},
      {"low byte of wide characters", {u"~1A\u0142"}, 2, 1, "A\x42"},
  };
  for (const Case& c : cases) {
    Tracks tracks;
    tracks.Set(1, "OLD1");
    tracks.Set(2, "OLD2");
    tracks.Set(3, "OLD3");
    // The count returned is the stored characters without the marker: "~1HELLO" gives 5.
    EXPECT_EQ(CaptureSingle(c.call.Run(), tracks.pool), c.result) << c.name;
    for (int t = 1; t <= 3; ++t) {
      EXPECT_EQ(tracks.Text(t), t == c.track ? c.text : "OLD" + std::to_string(t))
          << c.name << " track " << t;
    }
  }
  Tracks none;
  // A pool of only two buffers has no room for track 3, and nothing is taken.
  EXPECT_EQ(CaptureSingle(Call{U("~1ABC")}.Run(), std::span(none.pool).first(2 * kTrackBufferSize)),
            0);
}

TEST(TextCapture, MultiCallCollectsAlongOneLine) {
  struct Case {
    const char* name;
    std::vector<Call> calls;
    std::vector<int> results;
    int track;
    std::string text;
  };
  const Call otherLine{U("DATA"), false, 50, 80};
  // A bad digit returns 0 when it shares a call with the marker but -1 when it comes in the next
  // call, and the 127-character limit counts across calls: 100 from the first call and 27 from the
  // second.
  const Case cases[] = {
      {"marker and digit, then data", {{U("~1")}, {U("DATA")}}, {2, 4}, 1, "DATA"},
      {"marker, then digit and data", {{U("~")}, {U("1DATA")}}, {1, 5}, 1, "DATA"},
      {"all in one call", {{U("~2123")}}, {5}, 2, "123"},
      {"data in pieces", {{U("~1AB")}, {U("CD")}, {U("EF")}}, {4, 2, 2}, 1, "ABCDEF"},
      {"text before the marker is consumed too", {{U("Name ~3X")}}, {3}, 3, "X"},
      {"another line stops the capture", {{U("~1")}, otherLine, {U("DATA")}}, {2, 0, 0}, 1, "OLD"},
      {"a new marker starts over", {{U("~1ABC")}, {U("~1Z")}}, {5, 3}, 1, "Z"},
      {"a marker on another line starts a capture",
       {{U("~1")}, {U("~2Q"), false, 50, 80}},
       {2, 3},
       2,
       "Q"},
      {"bad digit in the same call", {{U("~4X")}, {U("Y")}}, {0, 0}, 0, ""},
      {"bad digit in the next call", {{U("~")}, {U("9X")}}, {1, -1}, 0, ""},
      {"glyph indices", {{Glyphs("~3"), true}, {Glyphs("77"), true}}, {2, 2}, 3, "77"},
      {"127 in all",
       {{U("~1" + std::string(100, 'a'))}, {U(std::string(100, 'b'))}},
       {102, 100},
       1,
       std::string(100, 'a') + std::string(27, 'b')},
      {"plain text is drawn", {{U("Hello")}}, {0}, 0, ""},
  };
  for (const Case& c : cases) {
    Tracks tracks;
    tracks.Set(1, "OLD");
    CaptureState state;
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      // The same state is used for every call of a case, which is what lets a capture span calls.
      EXPECT_EQ(CaptureMulti(state, c.calls[i].Run(), tracks.pool), c.results[i])
          << c.name << " call " << i;
    }
    for (int t = 1; t <= 3; ++t) {
      // Only track 1 is preset here, so tracks 2 and 3 are expected empty unless written.
      const std::string unchanged = t == 1 ? "OLD" : "";
      EXPECT_EQ(tracks.Text(t), t == c.track ? c.text : unchanged) << c.name << " track " << t;
    }
  }
}

TEST(TextCapture, ClearEmptiesTheThreeTexts) {
  Tracks tracks;
  tracks.Set(1, "A");
  tracks.Set(3, "C");
  // This byte is in the fourth buffer, past the three texts, and must survive the clear.
  tracks.pool[3 * kTrackBufferSize] = 'W';  // work buffers are not texts
  ClearTrackTexts(tracks.pool);
  EXPECT_EQ(tracks.Text(1), "");
  EXPECT_EQ(tracks.Text(3), "");
  EXPECT_EQ(tracks.pool[3 * kTrackBufferSize], 'W');
}

}  // namespace
}  // namespace render
