// Magnetic text capture through DrvTextOut and the escapes, up to the
// magnetic block of the card.
#include <gtest/gtest.h>

#include <cstring>

#include "common/devmode/tests/settings_test_support.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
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

// Fixture that drives one device through the entry points. engine_ is declared before dev_, so
// dev_, which holds a reference to the engine, is destroyed first.
class TextEscape : public ::testing::Test {
 protected:
  // Each test calls this first: it builds the settings and the device, then starts the document
  // and the page. settings_ is a member, so the record handed over by pointer lives as long as the
  // fixture.
  void Open(std::initializer_list<const char*> settings) {
    settings_ = With(settings);
    dev_ = std::make_unique<TestDevice>(engine_, &settings_);
    ASSERT_TRUE(dev_->ok());
    ASSERT_TRUE(DrvStartDoc(dev_->surface, nullptr, 1));
    ASSERT_TRUE(DrvStartPage(dev_->surface));
  }
  // Fills in only the glyph count, the glyph flag, the background rectangle and the characters.
  // The rectangle's top tells lines apart, as the multi-call test relies on: top 10 continues a
  // capture and top 40 ends it.
  BOOL Text(std::u16string text, LONG top = 10, bool glyphs = false) {
    STROBJ str{};
    str.cGlyphs = static_cast<ULONG>(text.size());
    str.flAccel = glyphs ? SO_GLYPHINDEX_TEXTOUT : 0;
    str.rclBkGround = {0, top, 100, top + 20};
    str.pwszOrg = text.data();
    return DrvTextOut(dev_->surface, &str, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, 0);
  }
  ULONG Escape(ULONG escape, std::vector<std::uint8_t> in) {
    return DrvEscape(dev_->surface, escape, static_cast<ULONG>(in.size()), in.data(), 0, nullptr);
  }
  // Track numbers start at 1 and elements at 0. The element is read up to its first zero byte.
  std::string TrackText(int track) const {
    auto element = dev_->device().magneticTracks.element(track - 1);
    return reinterpret_cast<const char*>(element.data());
  }
  // Ends the page and the document, then describes every byte the fake engine was sent.
  std::vector<std::string> Finish() {
    EXPECT_TRUE(DrvSendPage(dev_->surface));
    EXPECT_TRUE(DrvEndDoc(dev_->surface, 0));
    return Describe(engine_.written);
  }
  void NextPage() {
    ASSERT_TRUE(DrvSendPage(dev_->surface));
    ASSERT_TRUE(DrvStartPage(dev_->surface));
  }

  FakeEngine engine_;
  SettingsRecord settings_;
  std::unique_ptr<TestDevice> dev_;
};

TEST_F(TextEscape, MarkedTextIsStoredNotDrawn) {
  Open({});
  // "~1" marks the text for track 1. The marker is dropped, and only "ABC" is stored.
  EXPECT_TRUE(Text(u"~1ABC"));
  EXPECT_EQ(engine_.drawnTexts, 0);
  EXPECT_EQ(TrackText(1), "ABC");
  EXPECT_TRUE(Text(u"~4ABC"));  // not a track: drawn as ordinary text
  EXPECT_TRUE(Text(u"Name"));
  EXPECT_EQ(engine_.drawnTexts, 2);
  // Glyph strings: glyph 97 is the marker, glyph g the character g + 29.
  EXPECT_TRUE(Text(std::u16string{97, '3' - 29, '7' - 29, '8' - 29}, 10, true));
  EXPECT_EQ(TrackText(3), "78");
  EXPECT_EQ(engine_.drawnTexts, 2);
  std::vector<std::string> blocks = Finish();
  ASSERT_GE(blocks.size(), 4u);
  // Block 3 is the card's magnetic block. Track 1 opens it and track 3 follows within the same
  // block.
  EXPECT_EQ(blocks[3].substr(0, 9), "m1 210 n=");
  EXPECT_NE(blocks[3].find("m3 210"), std::string::npos);
}

TEST_F(TextEscape, MultiCallCaptureOnOneLine) {
  // With the setting this test turns on, a bare "~1" on a line starts a capture, and the text of
  // later calls on the same line goes into the track.
  Open({"jobOptions4=0x400"});
  EXPECT_TRUE(Text(u"~1", 10));
  EXPECT_TRUE(Text(u"HELLO", 10));
  EXPECT_EQ(TrackText(1), "HELLO");
  EXPECT_TRUE(Text(u"WORLD", 40));  // another line: capture stops, drawn
  EXPECT_EQ(TrackText(1), "HELLO");
  EXPECT_EQ(engine_.drawnTexts, 1);
}

TEST_F(TextEscape, EscapeSupportQueries) {
  Open({});
  // The input is a 16-bit little-endian escape number: {8, 0} asks about escape 8. Escapes 8 and
  // 19 are reported as supported and 20 is not. An unknown escape such as 4096 returns 0.
  EXPECT_EQ(Escape(QUERYESCSUPPORT, {8, 0}), 1u);
  EXPECT_EQ(Escape(QUERYESCSUPPORT, {19, 0}), 1u);
  EXPECT_EQ(Escape(QUERYESCSUPPORT, {20, 0}), 0u);
  EXPECT_EQ(Escape(4096, {}), 0u);
}

TEST_F(TextEscape, PassThroughCountBeyondItsDataIsRefused) {
  Open({});
  SetLastError(0);
  // Pass-through data starts with a 16-bit little-endian count. Here the count is 5 but only 2
  // bytes follow, so the call returns -1 with ERROR_INVALID_DATA. The one-byte input {1} is too
  // short even for the count. Neither call leaves bytes in the pass-through stream.
  EXPECT_EQ(Escape(PASSTHROUGH, {5, 0, 'a', 'b'}), static_cast<ULONG>(-1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  EXPECT_EQ(Escape(PASSTHROUGH, {1}), static_cast<ULONG>(-1));
  EXPECT_TRUE(dev_->device().passThrough.streams.front().empty());
}

TEST_F(TextEscape, PassThroughDataReplacesCapturedTracks) {
  Open({});
  EXPECT_TRUE(Text(u"~1ABC"));
  // A count of 3 with 3 bytes is accepted, and the call returns 5: the 2 count bytes plus the 3
  // data bytes.
  EXPECT_EQ(Escape(PASSTHROUGH, {3, 0, 0x1B, 'Q', '9'}), 5u);
  std::vector<std::string> blocks = Finish();
  ASSERT_GE(blocks.size(), 4u);
  EXPECT_EQ(blocks[3], "1B 51 39");  // the application's bytes as they came
}

TEST_F(TextEscape, FrontTrackIsSentWithTheCardAfterItsBack) {
  // Two-sided, so the first page is the front of a card and the page after NextPage is its back,
  // on the same card.
  Open({"dmDuplex=2"});
  EXPECT_TRUE(Text(u"~2123"));
  NextPage();
  EXPECT_EQ(TrackText(2), "123");  // the back page keeps it
  std::vector<std::string> blocks = Finish();
  ASSERT_GE(blocks.size(), 3u);
  EXPECT_EQ(blocks[2], "m2 75 n=6");  // 22 zero bits and 4 five-bit characters
}

TEST_F(TextEscape, NextCardStartsWithoutTheLastCardsTracks) {
  // Single-sided, so each page is a card of its own, and the track captured on the first card is
  // cleared when the next one starts.
  Open({});
  EXPECT_TRUE(Text(u"~2123"));
  NextPage();
  EXPECT_EQ(TrackText(2), "");
  std::vector<std::string> blocks = Finish();
  // First card: zero, start, W, magnetic, ribbon, end; second: start, W, ribbon, end.
  EXPECT_EQ(blocks, (std::vector<std::string>{"zero 512", "XZ", "W", "m2 75 n=6", "J 2 127", "j",
                                              "XZ", "W", "J 2 127", "j"}));
}

}  // namespace
}  // namespace render
