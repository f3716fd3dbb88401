/*
 * Decides what one pass-through input is after checking its little-endian 16-bit count against the
 * input length. A known state request is acknowledged, '~' with a digit 1 to 3 stores text in that
 * track's buffer when the pool holds three buffers, and other bytes are handed back to append when
 * a pass-through stream exists.
 */
#include "render/magnetic/pass_through.h"

#include <algorithm>
#include <cstring>

#include "platform/base/byte_order.h"
#include "render/magnetic/track_encoder.h"

namespace render {
namespace {

// Two requests applications send through the escape; this printer needs
// neither, so they succeed without being kept.
constexpr std::uint8_t kStateRequests[2][4] = {{0x1B, 'U', '1', 'H'}, {0x1B, 'U', '2', 'H'}};

}  // namespace

PassThroughResult HandlePassThrough(std::span<const std::uint8_t> input,
                                    std::span<std::uint8_t> tracks, bool havePassThrough) {
  if (input.size() < 2) return {};
  const std::size_t count = platform::LoadLE16(input.data());
  if (input.size() - 2 < count) return {};
  const std::span<const std::uint8_t> data = input.subspan(2, count);
  const auto result = static_cast<std::int32_t>(count + 2);

  for (const auto& request : kStateRequests) {
    if (count == 4 && std::memcmp(data.data(), request, 4) == 0)
      return {result, PassThroughAction::Done, {}};
  }
  if (tracks.size() >= 3 * kTrackBufferSize && count > 2 && data[0] == '~' && data[1] >= '1' &&
      data[1] <= '3') {
    std::uint8_t* text = tracks.data() + static_cast<std::size_t>(data[1] - '1') * kTrackBufferSize;
    // Text stops at kTrackTextMax characters or a 0, and the result counts the characters taken
    // plus 4: count 200 with 198 text bytes takes 127 and returns 131.
    const std::size_t take = std::min(count - 2, kTrackTextMax);
    std::size_t n = 0;
    while (n < take && data[2 + n] != 0) {
      text[n] = data[2 + n];
      ++n;
    }
    text[n] = 0;
    return {static_cast<std::int32_t>(take + 4), PassThroughAction::Done, {}};
  }
  if (!havePassThrough) return {0, PassThroughAction::NotKept, {}};
  return {result, PassThroughAction::Append, data};
}

}  // namespace render
