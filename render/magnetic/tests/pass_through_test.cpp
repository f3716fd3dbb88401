/*
 * Runs HandlePassThrough over a table of escape inputs, each on a fresh pool whose track 2 already
 * holds "OLD", and checks the result, the action, the track 2 text afterwards and the bytes handed
 * back to append.
 */
#include "render/magnetic/pass_through.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/magnetic/track_encoder.h"

namespace render {
namespace {

// Prefixes the data with its count, low byte first; a given count overrides the real length, e.g.
// Escape("~2123", 9) says 9 bytes but carries 5.
std::vector<std::uint8_t> Escape(const std::string& data, int count = -1) {
  const auto c = static_cast<std::uint16_t>(count < 0 ? data.size() : count);
  std::vector<std::uint8_t> in(2 + data.size());
  in[0] = static_cast<std::uint8_t>(c);
  in[1] = static_cast<std::uint8_t>(c >> 8);
  std::copy(data.begin(), data.end(), in.begin() + 2);
  return in;
}

TEST(PassThrough, DecidesWhatTheBytesAre) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> input;
    bool encoder, stream;
    std::int32_t result;
    PassThroughAction action;
    std::string track2;  // text of track 2 afterwards
    std::string kept;    // bytes to append
  };
  // Built with an explicit length so the 0 byte inside is kept.
  const std::string raw = std::string("\x1B\x00\x02QX", 5);
  const std::string long200 = "~2" + std::string(200, '5');
  const Case cases[] = {
      {"one byte", {0x01}, true, true, -1, PassThroughAction::Refuse, "OLD", ""},
      {"count beyond the input", Escape("~2123", 9), true, true, -1, PassThroughAction::Refuse,
       "OLD", ""},
      {"status request 1", Escape("\x1BU1H"), true, true, 6, PassThroughAction::Done, "OLD", ""},
      {"status request 2", Escape("\x1BU2H"), true, false, 6, PassThroughAction::Done, "OLD", ""},
      {"track text", Escape("~2123"), true, true, 7, PassThroughAction::Done, "123", ""},
      {"track text cut at 127", Escape(long200), true, true, 131, PassThroughAction::Done,
       std::string(127, '5'), ""},
      {"track text stops at a 0", Escape(std::string("~2AB\0CD", 7)), true, true, 9,
       PassThroughAction::Done, "AB", ""},
      {"track 4 is data", Escape("~4abc"), true, true, 7, PassThroughAction::Append, "OLD",
       "~4abc"},
      {"no encoder: track text is data", Escape("~2123"), false, true, 7, PassThroughAction::Append,
       "OLD", "~2123"},
      {"printer commands", Escape(raw), true, true, 7, PassThroughAction::Append, "OLD", raw},
      {"shorter count than input", Escape("ABCDEF", 3), true, true, 5, PassThroughAction::Append,
       "OLD", "ABC"},
      {"no stream", Escape(raw), true, false, 0, PassThroughAction::NotKept, "OLD", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> pool(kTrackBuffers * kTrackBufferSize);
    // Four characters copy "OLD" with its terminator into the second buffer, which is track 2's
    // text.
    std::copy_n("OLD", 4, pool.begin() + kTrackBufferSize);
    const PassThroughResult r = HandlePassThrough(
        c.input, c.encoder ? std::span(pool) : std::span<std::uint8_t>(), c.stream);
    EXPECT_EQ(r.result, c.result) << c.name;
    EXPECT_EQ(r.action, c.action) << c.name;
    // Read as a C string, so it ends at the first 0.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pool.data() + kTrackBufferSize)), c.track2)
        << c.name;
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), c.kept) << c.name;
  }
}

}  // namespace
}  // namespace render
