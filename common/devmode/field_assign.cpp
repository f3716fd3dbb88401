/*
 * Parses "NAME[.INDEX]=VALUE" texts into assignments against the settings field table and writes
 * them raw into a record. Afterwards it tells whether a merged record still holds each one, what
 * the field accepts, and what it holds now. ParseAssignment checks only shape: the name and
 * element exist, numbers fit the slot type and count, and text fits its room. Whether a value is
 * allowed is left to the merge. ApplyAssignment and AssignmentHeld share FirstSlot and the slot
 * load and store helpers, so a value is compared in the same width it was stored.
 */
#include "common/devmode/field_assign.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "platform/base/text.h"

namespace devmode {
namespace {

// Takes an optional '-', then decimal or 0x/0X hex; the magnitude must fit 32 bits, so
// "-0xFFFFFFFF" parses to -4294967295 and is left for FitsType to refuse, while "0x" alone is read
// as decimal and fails at the 'x'.
std::optional<std::int64_t> ParseNumber(std::string_view s) {
  bool negative = !s.empty() && s.front() == '-';
  if (negative) s.remove_prefix(1);
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  // The empty check catches "" and a lone "-"; end must reach the last character, so trailing text
  // such as "4x" is refused, and from_chars takes no '+'.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v > 0xFFFFFFFFull) {
    return std::nullopt;
  }
  return negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
}

// Every other type, I32 and Rect among them, takes the signed 32-bit range.
bool FitsType(const FieldDef& f, std::int64_t v) {
  switch (f.type) {
    case FieldType::U16: return v >= 0 && v <= 0xFFFF;
    case FieldType::I16: return v >= -32768 && v <= 32767;
    case FieldType::U32: return v >= 0 && v <= 0xFFFFFFFFll;
    default:
      return v >= std::numeric_limits<std::int32_t>::min() &&
             v <= std::numeric_limits<std::int32_t>::max();
  }
}

std::size_t SlotsPerElement(const FieldDef& f) { return f.type == FieldType::Rect ? 4 : 1; }

// Indexes count across every definition sharing a name, so pictureControls.13 finds the definition
// whose first_index is 12 and lands on its slot 1; a rect's element 2 starts at slot 8.
std::size_t FirstSlot(const FieldDef& f, std::size_t index) {
  return (index - f.first_index) * SlotsPerElement(f);
}

bool IsText(const FieldDef& f) { return f.type == FieldType::Name || f.type == FieldType::WText; }

}  // namespace

std::optional<FieldAssignment> ParseAssignment(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<FieldAssignment> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) return fail("expected NAME=VALUE: " + std::string(text));
  std::string_view name = text.substr(0, eq);
  std::string_view value = text.substr(eq + 1);
  std::size_t index = 0;
  // The index uses the same number rules, so "resinHeatFront.0x2" is element 2; a negative index
  // is refused.
  if (std::size_t dot = name.find('.'); dot != std::string_view::npos) {
    std::optional<std::int64_t> n = ParseNumber(name.substr(dot + 1));
    if (!n || *n < 0) return fail("bad element index in " + std::string(name));
    index = static_cast<std::size_t>(*n);
    name = name.substr(0, dot);
  }
  // 0 means no definition has this name; a known name with an index beyond its elements fails at
  // FindField instead and reports the elements it has.
  std::size_t count = FieldElementCount(name);
  if (count == 0) return fail("unknown settings field: " + std::string(name));
  FieldAssignment a;
  a.index = index;
  a.field = FindField(name, index);
  if (!a.field) {
    return fail(std::string(name) + " has elements 0.." + std::to_string(count - 1));
  }
  // The whole value, commas included, is converted to UTF-16 before its length is measured, so the
  // limit counts UTF-16 units.
  if (IsText(*a.field)) {
    a.text = platform::ToWide(value);
    // The text's room holds its terminating NUL too; a longer text would be
    // cut where it is stored.
    const std::size_t room = (a.field->type == FieldType::Name ? kNameChars : a.field->count) - 1;
    if (a.text.size() > room)
      return fail(std::string(name) + " takes at most " + std::to_string(room) +
                  " characters, not " + std::to_string(a.text.size()));
    return a;
  }
  std::size_t want = SlotsPerElement(*a.field);
  // Reads comma-separated numbers until the element's slots are filled; "100,0,200" for a rect
  // stops at three and fails the count below, and "1,2" for a single slot leaves "2" in value and
  // fails too.
  while (a.values.size() < want) {
    std::size_t comma = value.find(',');
    std::optional<std::int64_t> v = ParseNumber(value.substr(0, comma));
    if (!v || !FitsType(*a.field, *v))
      return fail("bad value for " + std::string(name) + ": " + std::string(value));
    a.values.push_back(*v);
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    if (comma == std::string_view::npos) break;
  }
  if (a.values.size() != want || !value.empty()) {
    return fail(std::string(name) + " takes " + std::to_string(want) + " value(s)");
  }
  return a;
}

// Only the element's own slots are written, while a text field is stored whole; a field with a
// dmFields bit also gets that bit set in dmFields.
void ApplyAssignment(SettingsRecord& record, const FieldAssignment& a) {
  const FieldDef& f = *a.field;
  if (f.type == FieldType::Name) {
    record.SetName(f.offset, a.text);
  } else if (f.type == FieldType::WText) {
    record.SetWText(f.offset, f.count, a.text);
  } else {
    std::size_t first = FirstSlot(f, a.index);
    for (std::size_t i = 0; i < a.values.size(); ++i) {
      StoreSlot(record.At(SlotOffset(f, first + i)), f, a.values[i]);
    }
  }
  if (f.dm_bit) record.SetU32(off::kFields, record.U32(off::kFields) | f.dm_bit);
}

bool AssignmentHeld(const SettingsRecord& record, const FieldAssignment& a) {
  const FieldDef& f = *a.field;
  // Text is compared with the assigned text cut to the field's character count.
  if (f.type == FieldType::Name) return record.Name(f.offset) == a.text.substr(0, kNameChars);
  if (f.type == FieldType::WText)
    return record.WText(f.offset, f.count) == a.text.substr(0, f.count);
  std::size_t first = FirstSlot(f, a.index);
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    // Compare in the field's own width: 0xFFFFFFFF and -1 are the same i32.
    std::int64_t held = LoadSlot(record.At(SlotOffset(f, first + i)), f);
    std::uint8_t buf[4];
    StoreSlot(buf, f, a.values[i]);
    if (held != LoadSlot(buf, f)) return false;
  }
  return true;
}

// The slots of a rect element are joined by commas; AsIs, TrackFormat and fixed U32 fields print
// as eight hex digits, e.g. 0x20000410, and every other field in decimal, e.g. -15.
std::string FormatField(const SettingsRecord& record, const FieldDef& f, std::size_t index) {
  if (f.type == FieldType::Name) return platform::ToUtf8(record.Name(f.offset));
  if (f.type == FieldType::WText) return platform::ToUtf8(record.WText(f.offset, f.count));
  std::string out;
  std::size_t first = FirstSlot(f, index);
  for (std::size_t i = 0; i < SlotsPerElement(f); ++i) {
    std::int64_t v = LoadSlot(record.At(SlotOffset(f, first + i)), f);
    if (!out.empty()) out += ',';
    if (f.rule == Rule::AsIs || f.rule == Rule::TrackFormat ||
        (f.rule == Rule::Fixed && f.type == FieldType::U32)) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "0x%08llX", static_cast<unsigned long long>(v));
      out += buf;
    } else {
      out += std::to_string(v);
    }
  }
  return out;
}

std::string DescribeAccepted(const FieldDef& f, std::size_t index) {
  auto range = [](std::int64_t lo, std::int64_t hi) {
    return lo == hi ? std::to_string(lo) : std::to_string(lo) + ".." + std::to_string(hi);
  };
  switch (f.rule) {
    case Rule::AsIs: return "any value";
    case Rule::Range:
    case Rule::PublicRange: return range(f.min, f.max);
    case Rule::RangeOrUnset: return range(f.min, f.max) + " or " + std::to_string(f.unset);
    case Rule::ZeroOnly: return "0 only";
    case Rule::TrackFormat:
      return "one value in each 3-bit group (bits 0-2, 8-10, 16-18, 20-22, 24-26)";
    case Rule::CustomPair: return "width 25400..69900 with length 76200..101600, or both 0";
    case Rule::RectCoord: return "left and right 0..825, top and bottom 0..1200";
    case Rule::Path: return "a non-empty text of at most 63 characters";
    case Rule::Paper:
      return f.type == FieldType::Name
                 ? "a non-empty name"
                 : (f.dm_bit == DM_PAPERSIZE ? "not 0" : "above 0 (with the other length)");
    default: (void)index; return "nothing (the field is not taken from a record)";
  }
}

}  // namespace devmode
