// The settings record's fields by name: offset, type, element count, default,
// range and the merge rule that decides whether an incoming value is taken.
// The merge, the defaults and the command line's "--set NAME=VALUE" all work
// from this one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/devmode/settings_layout.h"

namespace devmode {

enum class FieldType : std::uint8_t {
  U16,
  I16,
  U32,
  I32,
  Rect,   // four i32: left, top, right, bottom
  Name,   // public name: 32 characters of the form's width
  WText,  // private text of 16-bit characters; count is the character count
};

enum class Rule : std::uint8_t {
  Fixed,         // model or layout constant; never taken
  Derived,       // recomputed by form resolution; never taken
  Never,         // not taken from an incoming record
  AsIs,          // copied without a check
  Range,         // copied when min <= value <= max
  RangeOrUnset,  // as Range, or exactly the "not set" value
  ZeroOnly,      // copied only when 0: can be reset, never set
  TrackFormat,   // each 3-bit group holds exactly one allowed value
  CustomPair,    // custom card size, taken as a pair
  RectCoord,     // left/right up to 825, top/bottom up to 1200 (unsigned)
  Path,          // text taken when non-empty and terminated
  PublicRange,   // public field: dmFields bit in both records, then Range
  Paper,         // public paper fields: their own merge
};

inline constexpr int kPublicTier = -1;

struct FieldDef {
  std::string_view name;
  std::uint16_t offset;  // wide form
  FieldType type;
  std::uint8_t count;        // elements (characters for text types)
  std::uint8_t first_index;  // index of the first element within the named array
  Rule rule;
  std::int8_t tier;
  std::int64_t min;
  std::int64_t max;
  std::int64_t unset;                      // RangeOrUnset only
  std::uint32_t dm_bit;                    // public fields: the dmFields bit
  std::span<const std::int64_t> defaults;  // per element; a single value repeats
};

std::span<const FieldDef> AllFields();

// The entry holding element `index` of the named field (arrays that are split
// across the record, such as resinHeatFront, have two entries); null when the
// name is unknown or the index is out of range.
const FieldDef* FindField(std::string_view name, std::size_t index = 0);
// Number of elements of the named field across all its entries; 0 if unknown.
std::size_t FieldElementCount(std::string_view name);

// Scalar slots of a field: a rect has four per element, texts none.
std::size_t SlotCount(const FieldDef& f);
std::size_t SlotWidth(const FieldDef& f);
std::size_t SlotOffset(const FieldDef& f, std::size_t slot);  // wide offset
bool SlotSigned(const FieldDef& f);
std::int64_t LoadSlot(const std::uint8_t* p, const FieldDef& f);
void StoreSlot(std::uint8_t* p, const FieldDef& f, std::int64_t v);

// The default of a scalar slot.
std::int64_t SlotDefault(const FieldDef& f, std::size_t slot);

// Whether an incoming slot value passes the field's rule on its own (track
// formats, rect coordinates, ranges). Rules that depend on more than one value
// (custom pair, paper, paths) answer for the single value's range only.
bool SlotAccepts(const FieldDef& f, std::size_t slot, std::int64_t v);

bool TrackFormatValid(std::uint32_t word);

}  // namespace devmode
