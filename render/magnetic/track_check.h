// What text each magnetic track can carry, from the same formats the encoder
// uses. The encoder keeps what fits and drops the rest, as a driver must with
// whatever an application sends; programs that take text from a person
// (`orvane print`, the printer application) check it here first and say why
// they refuse it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "render/magnetic/track_encoder.h"

namespace render {

// What one track takes: a range of printable ASCII characters and a length.
struct TrackLimits {
  int first = ' ';
  int last = '~';
  std::size_t capacity = 0;  // characters of text
};

// The limits of track 1, 2 or 3 under the settings (with JIS encoding every
// track goes out in the JIS II format). Characters the text path cannot
// carry (controls, DEL, anything beyond ASCII) are outside every range; the
// length is at most what the driver keeps of a track text.
TrackLimits LimitsOfTrack(const TrackSettings& settings, int track);

enum class TrackTextFault : std::uint8_t { None, Character, Length };

struct TrackTextCheck {
  TrackTextFault fault = TrackTextFault::None;
  std::size_t position = 0;  // Character: the 1-based position of the first bad character
  std::string character;     // Character: that character as it was given (UTF-8)
  std::size_t length = 0;    // the text's length in characters
};

// Checks UTF-8 text against a track's limits: the first character the track
// cannot carry, else whether it is too long.
TrackTextCheck CheckTrackText(const TrackLimits& limits, std::string_view text);

// The characters of a track in words, e.g. `0-9 : ; < = > ?` or
// `space, A-Z, 0-9 and the punctuation from "!" to "_"`.
std::string DescribeTrackCharacters(const TrackLimits& limits);

}  // namespace render
