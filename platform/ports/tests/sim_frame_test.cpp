/*
 * Checks FrameDecoder against EncodeFrame from both sides. Frames split across single-byte feeds
 * are put back together in order. A bad header puts the decoder in a failed state that later input
 * does not clear.
 */
#include "platform/ports/sim_frame.h"

#include <gtest/gtest.h>

namespace platform::ports {
namespace {

TEST(SimFrame, DecodesFramesFedByteByByte) {
  std::vector<std::uint8_t> stream =
      EncodeFrame(FrameType::kData, std::vector<std::uint8_t>{1, 2, 3});
  auto id = EncodeFrame(FrameType::kDeviceId, std::vector<std::uint8_t>{'M', 'F', 'G'});
  stream.insert(stream.end(), id.begin(), id.end());
  FrameDecoder d;
  std::vector<Frame> frames;
  // Feeding one byte at a time and draining after each byte makes the decoder carry partial
  // headers and payloads across Feed calls.
  for (std::uint8_t b : stream) {
    d.Feed(std::span(&b, 1));
    while (auto f = d.Next()) frames.push_back(*f);
  }
  // Two frames went in, so exactly two must come out, with type and payload intact and no failure
  // flagged.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].type, FrameType::kData);
  EXPECT_EQ(frames[0].payload, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(frames[1].type, FrameType::kDeviceId);
  EXPECT_EQ(frames[1].payload.size(), 3u);
  EXPECT_FALSE(d.failed());
}

TEST(SimFrame, LosesFramingForGood) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"unknown type", {'Z', 0, 0, 0, 0}},
      {"oversized length", {'D', 0, 0x01, 0x00, 0x01}},
  };
  for (const auto& c : cases) {
    FrameDecoder d;
    d.Feed(c.bytes);
    EXPECT_FALSE(d.Next()) << c.what;
    EXPECT_TRUE(d.failed()) << c.what;
    // Even a well-formed frame fed after the failure yields nothing, so a stream that loses
    // framing stays lost.
    auto good = EncodeFrame(FrameType::kData, std::vector<std::uint8_t>{7});
    d.Feed(good);
    EXPECT_FALSE(d.Next()) << c.what;
  }
}

}  // namespace
}  // namespace platform::ports
