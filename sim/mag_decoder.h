// Reads the magnetic track commands of a card back to text: the printer's
// side of the stripe encoding, independent of the driver's encoder.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace sim {

struct DecodedTrack {
  int track = 0;       // the digit of the command, 1 to 3
  int density = 0;     // bits per inch
  std::string format;  // "ISO" or "JIS II"
  std::string text;
  bool valid = false;  // parity and LRC checked out
};

// Decodes the data bytes of one track command (padding and bits). ISO
// tracks use the standard layouts (track 1: 7-bit characters from the
// space; tracks 2 and 3: 5-bit characters from the zero), odd character
// parity and an even LRC. A track "2" at 210 bpi that reads as JIS II
// (sentinels 0x7F, 8-bit even parity, reversed) is taken as JIS II.
DecodedTrack DecodeTrack(int track, int density, std::span<const std::uint8_t> data);

}  // namespace sim
