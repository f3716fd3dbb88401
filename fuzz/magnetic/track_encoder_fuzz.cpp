// Feeds the track encoder random texts under every format word the settings
// merge accepts (each group one-hot), with and without padding and JIS II,
// and checks the command's framing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "render/magnetic/track_encoder.h"

namespace {

class CheckingSink final : public render::ByteSink {
 public:
  bool Append(std::span<const std::uint8_t> bytes) override {
    // PFX 'm', digit, density, n, then n bytes.
    if (bytes.size() < 7 || bytes.size() > render::kTrackCommandMax) std::abort();
    if (bytes[0] != 0x1B || bytes[1] != 0 || bytes[2] != 2 || bytes[3] != 0x6D) std::abort();
    if (bytes[4] < '1' || bytes[4] > '3' || bytes.size() != 7u + bytes[6]) std::abort();
    return true;
  }
};

// Two bits of the input pick one of a group's three values.
std::uint32_t OneHot(std::uint8_t choice, int shift) { return (1u << (choice % 3)) << shift; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  render::TrackSettings settings;
  for (int track = 0; track < 3; ++track) {
    const std::uint8_t c = data[track];
    settings.trackFormat[track] = OneHot(c, 0) | OneHot(c >> 2, 8) | OneHot(c >> 4, 16) |
                                  OneHot(static_cast<std::uint8_t>(c >> 6) + data[3], 20) |
                                  OneHot(data[3] >> 2, 24);
  }
  settings.jis = data[3] & 0x40;
  settings.padding = {(data[3] & 0x80) != 0, 200 + data[3] * 8};
  data += 4;
  size -= 4;

  // Texts as the capture leaves them: at most 127 bytes, 0-terminated; the
  // rest of the input goes to the three tracks in turn.
  static std::uint8_t pool[render::kTrackBuffers * render::kTrackBufferSize];
  std::memset(pool, 0, sizeof pool);
  for (int track = 0; track < 3 && size > 0; ++track) {
    const std::size_t n = size < render::kTrackTextMax ? size : render::kTrackTextMax;
    std::memcpy(pool + track * render::kTrackBufferSize, data, n);
    data += n;
    size -= n;
  }
  CheckingSink sink;
  if (render::BuildTrackCommands(settings, pool, sink) != render::TrackResult::Ok) std::abort();
  return 0;
}
