/*
 * Derives from a track's format the printable characters and the length it can carry, checks UTF-8
 * text against those limits and puts the allowed characters into words. LimitsOfTrack feeds both
 * CheckTrackText and DescribeTrackCharacters, so a refusal and its explanation come from the same
 * range.
 */
#include "render/magnetic/track_check.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace render {
namespace {

// Track text reaches the driver as drawn text: printable ASCII only.
constexpr int kFirstPrintable = ' ';
constexpr int kLastPrintable = '~';
constexpr std::size_t kListedAtMost = 10;  // single characters named one by one

// The length of the UTF-8 sequence a lead byte starts; 1 for a stray byte.
std::size_t SequenceLength(unsigned char lead) {
  // Lead bytes 0xF5 to 0xFF, continuation bytes and the overlong leads 0xC0 and 0xC1 are taken as
  // one-byte characters.
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

bool Covers(const TrackLimits& l, int from, int to) { return l.first <= from && to <= l.last; }

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Three parts read "a, b and c", two read "a and b", one stands alone.
    if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
    out += parts[i];
  }
  return out;
}

}  // namespace

TrackLimits LimitsOfTrack(const TrackSettings& settings, int track) {
  // first above last is an empty range: every character is refused and the capacity is 0.
  const TrackLimits none{' ', ' ' - 1, 0};
  if (track < 1 || track > 3) return none;
  std::optional<TrackFormat> format =
      settings.jis ? JisTwoFormat()
                   : DecodeTrackFormat(settings.trackFormat[static_cast<std::size_t>(track - 1)]);
  if (!format) return none;
  const TrackCharacters range = TrackCharacterRange(*format);
  TrackLimits limits;
  // Clamping to ' '..'~' keeps controls and DEL out even where the format's codes reach them.
  limits.first = std::max(range.first, kFirstPrintable);
  limits.last = std::min(range.last, kLastPrintable);
  limits.capacity =
      std::min(static_cast<std::size_t>(TrackTextCapacity(*format)), std::size_t{kTrackTextMax});
  return limits;
}

TrackTextCheck CheckTrackText(const TrackLimits& limits, std::string_view text) {
  TrackTextCheck check;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // A sequence cut short by the end of the text counts as one character made of the bytes left.
    const std::size_t size = std::min(SequenceLength(lead), text.size() - at);
    ++check.length;
    // Any non-ASCII character becomes -1, below every range: "ab€" gives position 3 and the three
    // bytes of "€".
    const int code = lead < 0x80 ? lead : -1;
    if (check.fault == TrackTextFault::None && (code < limits.first || code > limits.last)) {
      check.fault = TrackTextFault::Character;
      check.position = check.length;
      check.character.assign(text.substr(at, size));
    }
    at += size;
  }
  // length counts every character, but Length is reported only when no character is bad.
  if (check.fault == TrackTextFault::None && check.length > limits.capacity)
    check.fault = TrackTextFault::Length;
  return check;
}

std::string DescribeTrackCharacters(const TrackLimits& l) {
  if (l.first > l.last) return "no characters";
  std::vector<std::string> parts;
  if (Covers(l, ' ', ' ')) parts.emplace_back("space");
  const bool upper = Covers(l, 'A', 'Z'), lower = Covers(l, 'a', 'z'), digits = Covers(l, '0', '9');
  if (upper) parts.emplace_back("A-Z");
  if (lower) parts.emplace_back("a-z");
  if (digits) parts.emplace_back("0-9");
  std::vector<char> others;
  bool punctuation_only = true;
  for (int c = l.first; c <= l.last; ++c) {
    // A class is named only when the range covers all of it; a partly covered class ends up among
    // the others.
    if (c == ' ' || (upper && std::isupper(c)) || (lower && std::islower(c)) ||
        (digits && std::isdigit(c)))
      continue;
    others.push_back(static_cast<char>(c));
    punctuation_only = punctuation_only && std::ispunct(c);
  }
  if (others.empty()) return Joined(parts);
  // Up to ten leftovers are listed one by one: the range '0' to '?' gives "0-9 and : ; < = > ?".
  if (others.size() <= kListedAtMost) {
    std::string listed;
    for (char c : others) listed.append(listed.empty() ? "" : " ").push_back(c);
    parts.push_back(listed);
    return Joined(parts);
  }
  parts.emplace_back(punctuation_only ? "punctuation" : "other characters");
  return Joined(parts) + " (\"" + static_cast<char>(l.first) + "\" to \"" +
         static_cast<char>(l.last) + "\")";
}

}  // namespace render
