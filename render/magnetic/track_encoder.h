// Encodes the magnetic track texts into the printer's track commands:
// PFX 'm', track digit, density, n, then n bytes (padding zeros, then the
// packed bits).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "render/magnetic/track_format.h"
#include "render/raster/record.h"

namespace render {

inline constexpr std::size_t kTrackBufferSize = 203;  // one magnetic-track pool element
inline constexpr std::size_t kTrackBuffers = 5;       // texts of tracks 1..3, then 2 work buffers
inline constexpr std::size_t kTrackTextMax = 127;     // characters kept of a track text
inline constexpr std::size_t kTrackCommandMax = 7 + 127;

// ISO padding: when on, zero bytes precede the bits so the data fills the
// card length (modelCaps2 and jobOptions2 both with 0x10).
struct TrackPadding {
  bool enabled = false;
  int cardLengthDots = 0;
};

// Encodes text (up to its first 0, at most capacity characters kept) into
// command. chars and bits are work buffers of at least kTrackBufferSize
// bytes. Returns the command's length, 0 when a buffer is too small.
std::size_t EncodeTrack(const TrackFormat& format, char trackDigit,
                        std::span<const std::uint8_t> text, const TrackPadding& padding,
                        std::span<std::uint8_t> chars, std::span<std::uint8_t> bits,
                        std::span<std::uint8_t> command);

struct TrackSettings {
  std::array<std::uint32_t, 3> trackFormat{0x02420204, 0x04410201, 0x04410204};
  bool jis = false;      // magEncodingMode 1: every track goes out as track "2"
  TrackPadding padding;  // ISO only
};

enum class TrackResult : std::uint8_t {
  Ok,
  InvalidData,  // a format word that is not valid, or the track pool is too small
  WriteFailed,  // the sink refused the bytes
};

// Appends the commands of tracks 1 to 3 whose text is not empty, in order.
// tracks is the whole magnetic-track pool (kTrackBuffers elements).
TrackResult BuildTrackCommands(const TrackSettings& settings, std::span<std::uint8_t> tracks,
                               ByteSink& sink);

}  // namespace render
