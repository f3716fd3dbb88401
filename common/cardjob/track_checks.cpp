/*
 * Checks a job's three magnetic track texts against a merged settings record and builds the
 * message for the first one that cannot go on the card. It reads each track's format word, the
 * encoding mode and the encoder capability bit from the record. It then passes each non-empty text
 * to the magnetic renderer's limit and text checks. Visible escapes control characters so a quoted
 * text prints on one line.
 */
#include "common/cardjob/track_checks.h"

#include <cstdio>

#include "common/devmode/settings_layout.h"
#include "render/magnetic/track_check.h"

namespace cardjob {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::optional<TrackProblem> CheckTracks(std::span<const std::string, 3> tracks,
                                        const devmode::SettingsRecord& merged,
                                        const std::string& printer) {
  render::TrackSettings settings;
  for (std::size_t i = 0; i < 3; ++i)
    settings.trackFormat[i] = merged.U32(devmode::off::kTrackFormat + 4 * i);
  // Only mode 1 selects JIS; any other stored value is read as not JIS.
  settings.jis = merged.U32(devmode::off::kMagEncodingMode) == 1;
  const bool encoder = (merged.U32(devmode::off::kModelCaps) & devmode::bits::kMagEncoder) != 0;
  // Tracks are numbered from 1 for messages and for LimitsOfTrack, hence tracks[track - 1];
  // checking stops at the first problem found.
  for (int track = 1; track <= 3; ++track) {
    const std::string& text = tracks[track - 1];
    if (text.empty()) continue;
    const std::string name = "track " + std::to_string(track);
    // A missing encoder is reported only when some text is given, with bad_text left false because
    // the printer, not the text, is at fault.
    if (!encoder)
      return TrackProblem{"the printer " + Quoted(printer) + " has no magnetic encoder for " +
                          name};
    const render::TrackLimits limits = render::LimitsOfTrack(settings, track);
    const render::TrackTextCheck check = render::CheckTrackText(limits, text);
    const std::string holds = name + " holds at most " + std::to_string(limits.capacity) +
                              " characters of " + render::DescribeTrackCharacters(limits);
    switch (check.fault) {
      case render::TrackTextFault::None: break;
      case render::TrackTextFault::Character:
        return TrackProblem{name + " cannot carry " + Quoted(Visible(check.character)) +
                                " (character " + std::to_string(check.position) + " of " +
                                Quoted(Visible(text)) + "): " + holds,
                            true};
      case render::TrackTextFault::Length:
        return TrackProblem{
            name + " text is " + std::to_string(check.length) + " characters long: " + holds, true};
    }
  }
  return std::nullopt;
}

// Each byte is handled alone, so the bytes of a multibyte UTF-8 character, all 0x80 or above, pass
// through unchanged; e.g. byte 0x01 becomes \x01 and a tab becomes \t.
std::string Visible(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace cardjob
