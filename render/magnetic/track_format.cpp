/*
 * Decodes a trackFormat word into a TrackFormat and works out how many characters and which codes
 * a format holds. The word has five 3-bit groups, each holding 1, 2 or 4 to pick entry 0, 1 or 2
 * of its table.
 */
#include "render/magnetic/track_format.h"

#include <algorithm>

namespace render {
namespace {

// The groups for density, LRC, character bits, character parity and offset, as DecodeTrackFormat
// reads them.
constexpr int kGroupShifts[] = {0, 8, 16, 20, 24};

// Index 0, 1 or 2 of the group's single value, or -1.
int GroupChoice(std::uint32_t word, int shift) {
  switch ((word >> shift) & 7) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    default: return -1;
  }
}

}  // namespace

bool IsValidTrackFormat(std::uint32_t word) {
  for (int shift : kGroupShifts) {
    if (GroupChoice(word, shift) < 0) return false;
  }
  return true;
}

std::optional<TrackFormat> DecodeTrackFormat(std::uint32_t word) {
  if (!IsValidTrackFormat(word)) return std::nullopt;
  static constexpr int kDensity[] = {75, 128, 210};
  static constexpr int kLeading[] = {22, 40, 62};
  static constexpr int kTrailing[] = {0, 32, 0};
  static constexpr Parity kParity[] = {Parity::None, Parity::Even, Parity::Odd};
  static constexpr int kCharBits[] = {5, 7, 8};
  static constexpr int kOffset[] = {0, 32, 48};
  // The density group also picks the leading and trailing bits: groups holding 1, 2, 1, 4 and 4
  // give 75 bpi, 22 leading bits, an even LRC, 5-bit odd-parity characters and offset 48.
  const int density = GroupChoice(word, 0);
  TrackFormat format;
  format.density = kDensity[density];
  format.leadingBits = kLeading[density];
  format.trailingBits = kTrailing[density];
  format.maxBytes = 127;
  format.lrc = kParity[GroupChoice(word, 8)];
  format.charBits = kCharBits[GroupChoice(word, 16)];
  format.charParity = kParity[GroupChoice(word, 20)];
  format.asciiOffset = kOffset[GroupChoice(word, 24)];
  format.jis = false;
  return format;
}

TrackFormat JisTwoFormat() {
  TrackFormat format;
  format.density = 210;
  format.leadingBits = 64;
  format.trailingBits = 0;
  format.maxBytes = 80;
  format.charBits = 8;
  format.charParity = Parity::Even;
  format.lrc = Parity::Even;
  format.asciiOffset = 0;
  format.jis = true;
  return format;
}

int TrackCapacity(const TrackFormat& format) {
  if (format.charBits <= 0) return 0;
  // 75 bpi with 5 bits: (1016 - 22) / 5 = 198 characters; JIS II: (640 - 64) / 8 = 72.
  const int bits = 8 * format.maxBytes - format.leadingBits - format.trailingBits;
  return bits > 0 ? bits / format.charBits : 0;
}

int TrackTextCapacity(const TrackFormat& format) {
  // JIS II keeps 72 - 3 = 69 characters of text.
  const int added = (format.jis ? 2 : 0) + (format.lrc != Parity::None ? 1 : 0);
  return std::max(TrackCapacity(format) - added, 0);
}

TrackCharacters TrackCharacterRange(const TrackFormat& format) {
  const int dataBits = format.charParity == Parity::None ? format.charBits : format.charBits - 1;
  // No data bits means no characters: last is below first.
  if (dataBits <= 0) return {format.asciiOffset, format.asciiOffset - 1};
  // 5-bit characters with parity and offset 48 give 48 to 63, '0' to '?'.
  return {format.asciiOffset, format.asciiOffset + (1 << dataBits) - 1};
}

}  // namespace render
