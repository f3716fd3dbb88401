// The magnetic track texts of a card job against the printer's settings:
// a text the track's format cannot carry, or more than the track holds, is
// refused with the track, its characters and its length, rather than being
// encoded as other characters or cut.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "common/devmode/settings_record.h"

namespace cardjob {

struct TrackProblem {
  std::string message;
  bool bad_text = false;  // the text is at fault, not the printer
};

// Why the texts of tracks 1 to 3 (empty when not given) cannot go on a card
// under the merged settings of the printer named `printer`; nothing when
// they can.
std::optional<TrackProblem> CheckTracks(std::span<const std::string, 3> tracks,
                                        const devmode::SettingsRecord& merged,
                                        const std::string& printer);

// The text with its control characters written as escapes ("\t", "\x01"),
// so that a message quoting it stays on one line.
std::string Visible(const std::string& text);

}  // namespace cardjob
