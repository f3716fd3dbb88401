// Takes text that starts with "~" and a track digit as the data of that
// magnetic track instead of drawing it. Track texts live in the first three
// elements of the magnetic-track pool as NUL-terminated 8-bit text.
#pragma once

#include <cstdint>
#include <span>

namespace render {

inline constexpr char16_t kTrackMarker = u'~';
inline constexpr char16_t kGlyphMarker = 97;  // glyph g stands for character g + 29
inline constexpr char16_t kGlyphCharOffset = 29;

// One text call as the driver sees it: the string's characters or glyph
// indices, and the top and bottom of its background rectangle.
struct TextRun {
  std::span<const char16_t> chars;
  bool glyphIndices = false;
  std::int32_t top = 0;
  std::int32_t bottom = 0;
};

// State of the multi-call mode, kept across text calls of a page.
struct CaptureState {
  bool capturing = false;
  bool trackKnown = false;
  int track = 0;  // 1..3
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  int count = 0;  // characters this capture has stored
};

// Empties the three track texts.
void ClearTrackTexts(std::span<std::uint8_t> tracks);

// Single-call mode: "~", digit 1..3 and more characters store the rest (at
// most 127, up to a 0) as that track's text. Returns the characters after the
// first two (at most 127), or 0 when the string is not track data (or tracks
// is smaller than three elements) and must be drawn.
int CaptureSingle(const TextRun& run, std::span<std::uint8_t> tracks);

// Multi-call mode: marker, digit and data may come in separate calls on one
// line. Returns the characters consumed; above 0 means the call is not drawn.
// May return -1 when a call starts with a bad track digit.
int CaptureMulti(CaptureState& state, const TextRun& run, std::span<std::uint8_t> tracks);

}  // namespace render
