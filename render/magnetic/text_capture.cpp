/*
 * Recognizes track data in text calls and stores it in the first three pool elements instead of
 * drawing it. CaptureSingle handles marker, digit and data in one call. CaptureMulti keeps
 * CaptureState across calls so the three may arrive separately, as long as every call has the top
 * and bottom of the call that held the marker.
 */
#include "render/magnetic/text_capture.h"

#include <algorithm>

#include "render/magnetic/track_encoder.h"

namespace render {
namespace {

// The character a string element stands for.
int CharAt(const TextRun& run, std::size_t i) {
  const int c = run.chars[i];
  // Glyph indices are shifted back to characters, so glyph 97 becomes '~' (126).
  return run.glyphIndices ? c + kGlyphCharOffset : c;
}

int TrackDigit(int c) { return c >= '1' && c <= '3' ? c - '0' : 0; }

std::uint8_t* TrackText(std::span<std::uint8_t> tracks, int track) {
  return tracks.data() + static_cast<std::size_t>(track - 1) * kTrackBufferSize;
}

// Stores characters from index `from` after `at` characters of the text, up
// to a 0 and the 127-character limit, and ends the text. Returns the new length.
int StoreText(const TextRun& run, std::size_t from, std::uint8_t* text, int at) {
  for (std::size_t i = from; i < run.chars.size() && at < static_cast<int>(kTrackTextMax); ++i) {
    const auto byte = static_cast<std::uint8_t>(CharAt(run, i));
    if (byte == 0) break;
    text[at++] = byte;
  }
  // at is at most 127 here, so the terminating 0 always lands inside the element.
  text[at] = 0;
  return at;
}

bool HaveTracks(std::span<std::uint8_t> tracks) { return tracks.size() >= 3 * kTrackBufferSize; }

}  // namespace

void ClearTrackTexts(std::span<std::uint8_t> tracks) {
  for (int track = 1; track <= 3 && HaveTracks(tracks); ++track) TrackText(tracks, track)[0] = 0;
}

int CaptureSingle(const TextRun& run, std::span<std::uint8_t> tracks) {
  if (!HaveTracks(tracks) || run.chars.size() <= 2 || CharAt(run, 0) != kTrackMarker) return 0;
  const int track = TrackDigit(CharAt(run, 1));
  if (track == 0) return 0;
  StoreText(run, 2, TrackText(tracks, track), 0);
  // Counts every character after the digit, including any after a 0 that StoreText stopped at:
  // "~2;1" followed by a 0 and "2" stores ";1" but returns 4.
  return static_cast<int>(std::min(run.chars.size() - 2, kTrackTextMax));
}

int CaptureMulti(CaptureState& state, const TextRun& run, std::span<std::uint8_t> tracks) {
  if (!HaveTracks(tracks)) return 0;
  auto startCapture = [&]() {
    state.capturing = true;
    state.trackKnown = false;
    state.track = 0;
    state.top = run.top;
    state.bottom = run.bottom;
    state.count = 0;
  };
  int consumed = 0;
  for (std::size_t i = 0; i < run.chars.size(); ++i) {
    const int c = CharAt(run, i);
    if (c == kTrackMarker) {
      startCapture();
      ++consumed;
      continue;
    }
    if (!state.capturing) continue;
    // Only a later call can differ here, since a marker in this call copied this call's top and
    // bottom; the capture ends and what was consumed so far is returned.
    if (run.top != state.top || run.bottom != state.bottom) {
      state.capturing = false;
      break;
    }
    if (!state.trackKnown) {
      state.track = TrackDigit(c);
      if (state.track == 0) {
        state.capturing = false;
        // With the marker in this call this takes back its count, so "~x" returns 0 and is drawn;
        // with the marker in an earlier call the result is -1.
        return consumed - 1;
      }
      state.trackKnown = true;
      ++consumed;
      continue;
    }
    state.count = StoreText(run, i, TrackText(tracks, state.track), state.count);
    // Data takes the rest of the call, even a later "~", and count lets the next call on the line
    // append after it.
    consumed += static_cast<int>(run.chars.size() - i);
    break;
  }
  return consumed;
}

}  // namespace render
