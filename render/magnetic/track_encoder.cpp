/*
 * Turns each non-empty track text into one printer command. BuildCharacters maps the text to track
 * characters and adds sentinels, LRC and fill; PackBits lays them into bytes behind the leading
 * zeros; PaddingBytes adds zero bytes that stretch ISO data along the card; EncodeTrack writes the
 * command. BuildTrackCommands runs this for tracks 1 to 3, sharing pool elements 3 and 4 as work
 * buffers.
 */
#include "render/magnetic/track_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/protocol/command_prefix.h"

namespace render {
namespace {

constexpr std::uint8_t kJisSentinel = 0x7F;
using common::protocol::kCommandPrefix;
constexpr std::uint8_t kTrackLetter = 'm';

// Sets the parity bit (the top bit of the character) over the data bits
// below it; characters a track cannot carry simply lose their high bits.
std::uint8_t WithParity(std::uint8_t value, int charBits, Parity parity) {
  if (parity == Parity::None) return static_cast<std::uint8_t>(value & ((1u << charBits) - 1));
  const unsigned data = value & ((1u << (charBits - 1)) - 1);
  const bool oddOnes = std::popcount(data) % 2 == 1;
  // The parity bit makes the count of ones odd or even: with 5 bits and odd parity, 0 becomes 0x10
  // and 1 stays 0x01.
  const bool setBit = parity == Parity::Odd ? !oddOnes : oddOnes;
  return static_cast<std::uint8_t>(data | (setBit ? 1u << (charBits - 1) : 0u));
}

// Lays out the characters: sentinels, text, LRC, JIS fill. Returns the count.
int BuildCharacters(const TrackFormat& f, std::span<const std::uint8_t> text, std::uint8_t* chars) {
  const int capacity = TrackCapacity(f);
  const std::size_t textMax = static_cast<std::size_t>(TrackTextCapacity(f));
  int count = 0;
  if (f.jis) chars[count++] = kJisSentinel;
  // Keeping at most TrackTextCapacity characters means sentinels, LRC and fill never push the
  // count past TrackCapacity.
  for (std::size_t i = 0; i < text.size() && text[i] != 0 && i < textMax; ++i) {
    chars[count++] = static_cast<std::uint8_t>(text[i] - f.asciiOffset);
  }
  if (f.jis) chars[count++] = kJisSentinel;
  if (f.lrc != Parity::None) {
    std::uint8_t lrc = f.lrc == Parity::Odd ? 0xFF : 0x00;
    // The LRC is the XOR of the characters before their parity bits are set, skipping the JIS
    // start sentinel but taking the end sentinel; it gets its own parity bit in the loop below.
    for (int i = f.jis ? 1 : 0; i < count; ++i) lrc ^= chars[i];
    chars[count++] = lrc;
  }
  // JIS always fills to the full capacity, so 72 characters go out and their bits fill all 80
  // bytes.
  if (f.jis) {
    while (count < capacity) chars[count++] = 0;
  }
  for (int i = 0; i < count; ++i) chars[i] = WithParity(chars[i], f.charBits, f.charParity);
  return count;
}

// Packs leading zeros, the characters and trailing zeros, first bit in the
// lowest bit of the first byte. Returns the byte count.
int PackBits(const TrackFormat& f, const std::uint8_t* chars, int count, std::uint8_t* bits) {
  const int total = f.leadingBits + count * f.charBits + f.trailingBits;
  // With 22 leading bits and four 5-bit characters, 42 bits round up to 6 bytes; the memset also
  // leaves the trailing bits zero.
  const int bytes = (total + 7) / 8;
  std::memset(bits, 0, static_cast<std::size_t>(bytes));
  int position = f.leadingBits;
  for (int n = 0; n < count; ++n) {
    // ISO: text order, low bit first. JIS: last character first, high bit first.
    const std::uint8_t c = f.jis ? chars[count - 1 - n] : chars[n];
    for (int b = 0; b < f.charBits; ++b, ++position) {
      const int bit = f.jis ? f.charBits - 1 - b : b;
      if ((c >> bit) & 1)
        bits[position / 8] = static_cast<std::uint8_t>(bits[position / 8] | (1u << (position % 8)));
    }
  }
  return bytes;
}

int PaddingBytes(const TrackFormat& f, const TrackPadding& padding, int bitBytes) {
  if (f.jis || !padding.enabled) return 0;
  // The card length in 300 dpi dots becomes bits at the track's density, less the leading bits:
  // 1012 dots at 75 bpi give (253 - 22) / 8 = 28 bytes, so 6 bytes of bits get 22 of padding.
  const std::int64_t p = std::min<std::int64_t>(
      (std::int64_t{padding.cardLengthDots} * f.density / 300 - f.leadingBits) / 8, f.maxBytes);
  return static_cast<int>(std::max<std::int64_t>(p - bitBytes, 0));
}

}  // namespace

std::size_t EncodeTrack(const TrackFormat& format, char trackDigit,
                        std::span<const std::uint8_t> text, const TrackPadding& padding,
                        std::span<std::uint8_t> chars, std::span<std::uint8_t> bits,
                        std::span<std::uint8_t> command) {
  // With the count held within TrackCapacity, the packed bits never exceed maxBytes bytes, and
  // padding plus bits never exceed maxBytes, so the length byte stays at 127 or less.
  if (format.charBits < 2 || format.charBits > 8 || format.maxBytes <= 0 ||
      format.maxBytes > static_cast<int>(kTrackTextMax) ||
      chars.size() < static_cast<std::size_t>(TrackCapacity(format)) ||
      bits.size() < static_cast<std::size_t>(format.maxBytes)) {
    return 0;
  }
  const int count = BuildCharacters(format, text, chars.data());
  const int bitBytes = PackBits(format, chars.data(), count, bits.data());
  const int pad = PaddingBytes(format, padding, bitBytes);
  const std::size_t length =
      sizeof kCommandPrefix + 1 + 3 + static_cast<std::size_t>(pad + bitBytes);
  if (command.size() < length) return 0;
  std::uint8_t* out = command.data();
  out = std::copy(std::begin(kCommandPrefix), std::end(kCommandPrefix), out);
  *out++ = kTrackLetter;
  *out++ = static_cast<std::uint8_t>(trackDigit);
  *out++ = static_cast<std::uint8_t>(format.density);
  *out++ = static_cast<std::uint8_t>(pad + bitBytes);
  out = std::fill_n(out, pad, std::uint8_t{0});
  std::copy_n(bits.data(), bitBytes, out);
  return length;
}

TrackResult BuildTrackCommands(const TrackSettings& settings, std::span<std::uint8_t> tracks,
                               ByteSink& sink) {
  if (tracks.size() < kTrackBuffers * kTrackBufferSize) return TrackResult::InvalidData;
  const auto chars = tracks.subspan(3 * kTrackBufferSize, kTrackBufferSize);
  const auto bits = tracks.subspan(4 * kTrackBufferSize, kTrackBufferSize);
  for (std::size_t track = 0; track < 3; ++track) {
    const auto text = tracks.subspan(track * kTrackBufferSize, kTrackBufferSize);
    // A text that starts with 0 sends no command.
    if (text[0] == 0) continue;
    std::optional<TrackFormat> format =
        settings.jis ? JisTwoFormat() : DecodeTrackFormat(settings.trackFormat[track]);
    // An invalid word stops at once; commands already appended for earlier tracks stay in the
    // sink.
    if (!format) return TrackResult::InvalidData;
    const char digit = settings.jis ? '2' : static_cast<char>('1' + track);
    std::uint8_t command[kTrackCommandMax];
    const std::size_t length =
        EncodeTrack(*format, digit, text, settings.padding, chars, bits, command);
    if (length == 0) return TrackResult::InvalidData;
    if (!sink.Append({command, length})) return TrackResult::WriteFailed;
  }
  return TrackResult::Ok;
}

}  // namespace render
