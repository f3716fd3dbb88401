// Magnetic track formats: the ISO formats described by a trackFormat word of
// the settings record, and the fixed JIS II format.
#pragma once

#include <cstdint>
#include <optional>

namespace render {

enum class Parity : std::uint8_t { None, Even, Odd };

struct TrackFormat {
  int density = 75;      // bits per inch, also the command's density byte
  int leadingBits = 22;  // zero bits before the characters
  int trailingBits = 0;  // zero bits after them
  int maxBytes = 127;    // bit bytes the track holds
  int charBits = 5;      // bits per character, parity bit included
  Parity charParity = Parity::Odd;
  Parity lrc = Parity::Even;  // None: no LRC character
  int asciiOffset = 48;       // subtracted from every text character
  bool jis = false;           // 0x7F sentinels, zero fill, MSB first, last character first
};

// True when each of the word's five 3-bit groups holds exactly one of its
// three values (the settings merge refuses other words).
bool IsValidTrackFormat(std::uint32_t word);

// The ISO format of a trackFormat word; nothing when the word is not valid.
std::optional<TrackFormat> DecodeTrackFormat(std::uint32_t word);

// JIS II: 210 bpi, 80 bytes, 64 leading bits, 8-bit even-parity characters,
// even LRC, offset 0.
TrackFormat JisTwoFormat();

// Characters a format holds: (8 x maxBytes - leading - trailing) / charBits.
int TrackCapacity(const TrackFormat& format);

// Characters of text a format holds: its capacity less the sentinels and the
// LRC character the encoder adds.
int TrackTextCapacity(const TrackFormat& format);

// The text characters a format carries: from asciiOffset up through as many
// codes as its data bits (the character bits less the parity bit) can hold.
// A character outside the range would lose its high bits on the stripe.
struct TrackCharacters {
  int first = 0;
  int last = 0;
};
TrackCharacters TrackCharacterRange(const TrackFormat& format);

}  // namespace render
