/*
 * Holds the table of every settings-record field, with its name, offset, slot type and count,
 * acceptance rule, tier, limits, unset value, dmFields bit and defaults, along with the helpers
 * that find, read, write, default and check its slots. One name may span several definitions:
 * pictureControls and resinHeatFront each appear twice, the second starting at a higher
 * first_index, and FindField picks the one whose index range holds the requested element. Slots
 * are little-endian, two bytes for the 16-bit types and four for the rest, and a rect element
 * takes four slots in a row. Text fields have no numeric slots, so the default build's slot loop
 * passes over them.
 */
#include "common/devmode/settings_fields.h"

#include "common/protocol/ribbons.h"
#include "platform/base/byte_order.h"

namespace devmode {
namespace {

using T = FieldType;
using R = Rule;

// kAny fills min and max for fields whose rule never reads them; SlotAccepts compares min and max
// only for the Range, CustomPair, PublicRange, Paper and RangeOrUnset rules.
constexpr std::int64_t kAny = 0;

// A one-entry default array serves every slot of a field because SlotDefault repeats the first
// entry past the array's end, so kZero zeroes all twenty slots of a five-rect field.
constexpr std::int64_t kZero[] = {0};
constexpr std::int64_t kOne[] = {1};
constexpr std::int64_t kSpecVersionDefault[] = {kSpecVersion};
constexpr std::int64_t kDriverVersionDefault[] = {kDriverVersion};
constexpr std::int64_t kDriverExtraDefault[] = {kPrivateSize};
constexpr std::int64_t kFieldsDefault[] = {0x05817F03};
constexpr std::int64_t kPaperDefault[] = {kFirstCardPaper};
constexpr std::int64_t kHundred[] = {100};
constexpr std::int64_t kSource[] = {256};
constexpr std::int64_t kRes[] = {300};
constexpr std::int64_t kTwo[] = {2};
constexpr std::int64_t kThree[] = {3};
constexpr std::int64_t kSignature[] = {kSignatureValue};
constexpr std::int64_t kCaps1[] = {kOrvaneModel.modelCaps};
constexpr std::int64_t kCaps2[] = {kOrvaneModel.modelCaps2};
constexpr std::int64_t kCaps3[] = {kOrvaneModel.modelCaps3};
constexpr std::int64_t kCaps4[] = {kOrvaneModel.modelCaps4};
constexpr std::int64_t kJobOptions[] = {0x20000410};
constexpr std::int64_t kJobOptions2[] = {0x00001000};
constexpr std::int64_t kAreaOptions[] = {0x30704000};
constexpr std::int64_t kDwell1[] = {43};
constexpr std::int64_t kDwell2[] = {52};
constexpr std::int64_t kDwell3[] = {53};
constexpr std::int64_t kTemp1[] = {64};
constexpr std::int64_t kTemp2[] = {66};
constexpr std::int64_t kTemp3[] = {72};
constexpr std::int64_t kTracks[] = {0x02420204, 0x04410201, 0x04410204};
// These defaults equal each picture-control definition's unset value, which RangeOrUnset accepts
// even outside min..max.
constexpr std::int64_t kPictureUnset12[] = {511};
constexpr std::int64_t kPictureUnset6[] = {255};
// resinHeatFront is split over two four-slot definitions: kHeatFrontLow fills elements 0..3 and
// kHeatFrontHigh elements 4..7 (first_index 4), while resinHeatBack's eight values fill its eight
// slots one to one.
constexpr std::int64_t kHeatFrontLow[] = {20, -15, 0, -15};
constexpr std::int64_t kHeatFrontHigh[] = {-15, 0, 0, 0};
constexpr std::int64_t kHeatBack[] = {20, -15, 0, -15, -15, 0, 0, 0};

// A public field has one slot, element 0, the public tier and unset 0; a nonzero bit is its
// dmFields flag, which ApplyAssignment sets.
constexpr FieldDef Pub(std::string_view n, std::uint16_t o, T t, R r, std::int64_t lo,
                       std::int64_t hi, std::uint32_t bit, std::span<const std::int64_t> d) {
  return {n, o, t, 1, 0, r, kPublicTier, lo, hi, 0, bit, d};
}
// A private field has no dmFields bit, so assigning it leaves dmFields alone; first and unset
// default to 0, and the tier is narrowed to int8.
constexpr FieldDef Priv(std::string_view n, std::uint16_t o, T t, std::uint8_t count, R r, int tier,
                        std::int64_t lo, std::int64_t hi, std::span<const std::int64_t> d,
                        std::uint8_t first = 0, std::int64_t unset = 0) {
  return {n, o, t, count, first, r, static_cast<std::int8_t>(tier), lo, hi, unset, 0, d};
}

// Ordered by offset. Tiers: the incoming record's version and size decide
// which of them are considered at all (settings_merge.cpp).
constexpr FieldDef kFields[] = {
    Pub("dmDeviceName", off::kDeviceName, T::Name, R::Never, kAny, kAny, 0, kZero),
    Pub("dmSpecVersion", off::kSpecVersion, T::U16, R::Fixed, kAny, kAny, 0, kSpecVersionDefault),
    Pub("dmDriverVersion", off::kDriverVersion, T::U16, R::Fixed, kAny, kAny, 0,
        kDriverVersionDefault),
    Pub("dmSize", off::kSize, T::U16, R::Fixed, kAny, kAny, 0, kZero),  // set per form
    Pub("dmDriverExtra", off::kDriverExtra, T::U16, R::Fixed, kAny, kAny, 0, kDriverExtraDefault),
    Pub("dmFields", off::kFields, T::U32, R::Never, kAny, kAny, 0, kFieldsDefault),
    Pub("dmOrientation", off::kOrientation, T::I16, R::PublicRange, 1, 2, DM_ORIENTATION, kOne),
    Pub("dmPaperSize", off::kPaperSize, T::I16, R::Paper, -32768, 32767, DM_PAPERSIZE,
        kPaperDefault),
    Pub("dmPaperLength", off::kPaperLength, T::I16, R::Paper, 1, 32767, DM_PAPERLENGTH, kZero),
    Pub("dmPaperWidth", off::kPaperWidth, T::I16, R::Paper, 1, 32767, DM_PAPERWIDTH, kZero),
    Pub("dmScale", off::kScale, T::I16, R::PublicRange, 1, 100, DM_SCALE, kHundred),
    Pub("dmCopies", off::kCopies, T::I16, R::PublicRange, 1, 10000, DM_COPIES, kOne),
    Pub("dmDefaultSource", off::kDefaultSource, T::I16, R::PublicRange, 256, 256, DM_DEFAULTSOURCE,
        kSource),
    Pub("dmPrintQuality", off::kPrintQuality, T::I16, R::Never, kAny, kAny, 0, kRes),
    Pub("dmColor", off::kColor, T::I16, R::PublicRange, 1, 2, DM_COLOR, kTwo),
    Pub("dmDuplex", off::kDuplex, T::I16, R::PublicRange, 1, 3, DM_DUPLEX, kOne),
    Pub("dmYResolution", off::kYResolution, T::I16, R::Never, kAny, kAny, 0, kRes),
    Pub("dmTTOption", off::kTTOption, T::I16, R::Never, kAny, kAny, 0, kOne),
    Pub("dmCollate", off::kCollate, T::I16, R::PublicRange, 0, 1, DM_COLLATE, kZero),
    Pub("dmFormName", off::kFormName, T::Name, R::Paper, kAny, kAny, DM_FORMNAME, kZero),
    Pub("dmICMMethod", off::kICMMethod, T::U32, R::Never, kAny, kAny, 0, kOne),
    Pub("dmICMIntent", off::kICMIntent, T::U32, R::Never, kAny, kAny, 0, kOne),

    Priv("signature", off::kSignature, T::U32, 1, R::Fixed, 0, kAny, kAny, kSignature),
    Priv("modelCaps", off::kModelCaps, T::U32, 1, R::Fixed, 0, kAny, kAny, kCaps1),
    Priv("jobOptions", off::kJobOptions, T::U32, 1, R::AsIs, 0, 0, 0xFFFFFFFF, kJobOptions),
    Priv("cardSizeIndex", off::kCardSizeIndex, T::U32, 1, R::Range, 0, 0, 1, kZero),
    Priv("formFlags", off::kFormFlags, T::U32, 1, R::Derived, 0, kAny, kAny, kZero),
    Priv("formNamePtr", off::kFormNamePtr, T::U32, 1, R::Derived, 0, kAny, kAny, kZero),
    Priv("formName", off::kFormNamePrivate, T::WText, kNameChars, R::Derived, 0, kAny, kAny, kZero),
    Priv("formIndex", off::kFormIndex, T::U32, 1, R::Derived, 0, kAny, kAny, kZero),
    Priv("formWidth", off::kFormWidth, T::I32, 1, R::Derived, 0, kAny, kAny, kZero),
    Priv("formLength", off::kFormLength, T::I32, 1, R::Derived, 0, kAny, kAny, kZero),
    Priv("formAreaLeft", off::kFormArea, T::I32, 1, R::Derived, 0, kAny, kAny, kZero),
    Priv("formAreaTop", off::kFormArea + 4, T::I32, 1, R::Derived, 0, kAny, kAny, kZero),
    Priv("formAreaRight", off::kFormArea + 8, T::I32, 1, R::Derived, 0, kAny, kAny, kZero),
    Priv("formAreaBottom", off::kFormArea + 12, T::I32, 1, R::Derived, 0, kAny, kAny, kZero),
    Priv("requestedWidth", off::kRequestedWidth, T::I32, 1, R::Derived, 0, kAny, kAny, kZero),
    Priv("requestedLength", off::kRequestedLength, T::I32, 1, R::Derived, 0, kAny, kAny, kZero),
    Priv("requestedAreaLeft", off::kRequestedArea, T::I32, 1, R::Derived, 0, kAny, kAny, kZero),
    Priv("requestedAreaTop", off::kRequestedArea + 4, T::I32, 1, R::Derived, 0, kAny, kAny, kZero),
    Priv("requestedAreaRight", off::kRequestedArea + 8, T::I32, 1, R::Derived, 0, kAny, kAny,
         kZero),
    Priv("requestedAreaBottom", off::kRequestedArea + 12, T::I32, 1, R::Derived, 0, kAny, kAny,
         kZero),
    Priv("ribbonType", off::kRibbonType, T::I32, 1, R::Range, 0, 0,
         common::ribbons::kRibbonCount - 1, kOne),
    Priv("resolutionMode", off::kResolutionMode, T::U32, 1, R::ZeroOnly, 0, 0, 0, kZero),
    Priv("dyeSubIntensity", off::kDyeSubIntensity, T::I16, 1, R::Range, 0, -99, 99, kZero),
    Priv("laminateSide", off::kLaminateSide, T::U32, 1, R::Range, 0, 0, 3, kZero),
    Priv("laminateType", off::kLaminateType, T::U32, 1, R::Range, 0, 0, 5, kThree),
    Priv("laminateDwell1", off::kLaminateDwell1, T::U16, 1, R::Range, 0, 11, 255, kDwell1),
    Priv("laminateDwell2", off::kLaminateDwell2, T::U16, 1, R::Range, 0, 11, 255, kDwell2),
    Priv("laminateTemp1", off::kLaminateTemp1, T::U16, 1, R::Range, 0, 0, 93, kTemp1),
    Priv("laminateTemp2", off::kLaminateTemp2, T::U16, 1, R::Range, 0, 0, 93, kTemp2),
    Priv("trackFormat", off::kTrackFormat, T::U32, 3, R::TrackFormat, 0, 0, 0xFFFFFFFF, kTracks),
    Priv("colorMatching", off::kColorMatching, T::U32, 1, R::Range, 0, 0, 2, kOne),
    Priv("pictureControls", off::kPictureControls, T::I16, 12, R::RangeOrUnset, 0, -256, 256,
         kPictureUnset12, 0, 511),
    Priv("pictureControls", off::kPictureControls + 24, T::I16, 6, R::RangeOrUnset, 0, -50, 50,
         kPictureUnset6, 12, 255),
    Priv("resinDither", off::kResinDither, T::U32, 1, R::Range, 0, 0, 1, kZero),
    Priv("horizontalOffset", off::kHorizontalOffset, T::I32, 1, R::Range, 1, -100, 100, kZero),
    Priv("verticalOffset", off::kVerticalOffset, T::I32, 1, R::Range, 1, -100, 100, kZero),
    Priv("reserved452", 452, T::U32, 1, R::ZeroOnly, 1, 0, 0, kZero),
    Priv("modelCaps2", off::kModelCaps2, T::U32, 1, R::Fixed, 2, kAny, kAny, kCaps2),
    Priv("jobOptions2", off::kJobOptions2, T::U32, 1, R::AsIs, 2, 0, 0xFFFFFFFF, kJobOptions2),
    Priv("resinHeatFront", off::kResinHeatFrontLow, T::I32, 4, R::Range, 2, -99, 99, kHeatFrontLow),
    Priv("magEncodingMode", off::kMagEncodingMode, T::U32, 1, R::Range, 2, 0, 1, kZero),
    Priv("reserved484", 484, T::U32, 5, R::ZeroOnly, 2, 0, 0, kZero),
    Priv("reservedFlag504", 504, T::U32, 1, R::Range, 2, 0, 1, kZero),
    Priv("laminateDwell3", off::kLaminateDwell3, T::U16, 1, R::Range, 2, 11, 255, kDwell3),
    Priv("laminateTemp3", off::kLaminateTemp3, T::U16, 1, R::Range, 2, 0, 93, kTemp3),
    Priv("reserved512", 512, T::U32, 3, R::ZeroOnly, 2, 0, 0, kZero),
    Priv("modelCaps3", off::kModelCaps3, T::U32, 1, R::Fixed, 2, kAny, kAny, kCaps3),
    Priv("areaOptions", off::kAreaOptions, T::U32, 1, R::AsIs, 2, 0, 0xFFFFFFFF, kAreaOptions),
    Priv("customWidth", off::kCustomWidth, T::I32, 1, R::CustomPair, 2, 25400, 69900, kZero),
    Priv("customLength", off::kCustomLength, T::I32, 1, R::CustomPair, 2, 76200, 101600, kZero),
    Priv("mediaCode", off::kMediaCode, T::U32, 1, R::Range, 3, 1, 5, kTwo),
    Priv("reservedAdjust544", 544, T::I32, 1, R::Range, 3, -100, 100, kZero),
    Priv("positionAdjust", off::kPositionAdjust, T::I32, 1, R::Range, 3, -100, 100, kZero),
    Priv("reserved552", 552, T::U32, 9, R::ZeroOnly, 3, 0, 0, kZero),
    Priv("overlayAreasFront", off::kOverlayAreasFront, T::Rect, 5, R::RectCoord, 3, 0, 1200, kZero),
    Priv("overlayAreasBack", off::kOverlayAreasBack, T::Rect, 5, R::RectCoord, 3, 0, 1200, kZero),
    Priv("blackAreasFront", off::kBlackAreasFront, T::Rect, 5, R::RectCoord, 3, 0, 1200, kZero),
    Priv("blackAreasBack", off::kBlackAreasBack, T::Rect, 5, R::RectCoord, 3, 0, 1200, kZero),
    Priv("reserved908", 908, T::U32, 2, R::ZeroOnly, 3, 0, 0, kZero),
    Priv("resinHeatFront", off::kResinHeatFrontHigh, T::I32, 4, R::Range, 3, -99, 99,
         kHeatFrontHigh, 4),
    Priv("smartPath1", off::kSmartPath1, T::WText, kPathChars, R::Path, 4, kAny, kAny, kZero),
    Priv("smartPath2", off::kSmartPath2, T::WText, kPathChars, R::Path, 4, kAny, kAny, kZero),
    Priv("reserved1188", 1188, T::U32, 1, R::ZeroOnly, 4, 0, 0, kZero),
    Priv("modelCaps4", off::kModelCaps4, T::U32, 1, R::Fixed, 4, kAny, kAny, kCaps4),
    Priv("jobOptions4", off::kJobOptions4, T::U32, 1, R::AsIs, 4, 0, 0xFFFFFFFF, kZero),
    Priv("reserved1200", 1200, T::U32, 1, R::ZeroOnly, 4, 0, 0, kZero),
    Priv("resinHeatBack", off::kResinHeatBack, T::I32, 8, R::Range, 5, -99, 99, kHeatBack),
    Priv("reservedFlag1236", 1236, T::U32, 1, R::Range, 4, 0, 1, kZero),
    Priv("overlayHeat", off::kOverlayHeat, T::I32, 1, R::Range, 5, -99, 99, kZero),
};

}  // namespace

std::span<const FieldDef> AllFields() { return kFields; }

// Linear search; a text field counts as a single element 0, so "dmFormName.1" finds nothing, and
// pictureControls.5 matches the first definition (0..11) while pictureControls.14 matches the
// second (12..17).
const FieldDef* FindField(std::string_view name, std::size_t index) {
  for (const FieldDef& f : kFields) {
    std::size_t elements = (f.type == T::Name || f.type == T::WText) ? 1 : f.count;
    if (f.name == name && index >= f.first_index && index < f.first_index + elements) return &f;
  }
  return nullptr;
}

// Sums elements over every definition of the name, e.g. 18 for pictureControls and 8 for
// resinHeatFront; 0 marks an unknown name.
std::size_t FieldElementCount(std::string_view name) {
  std::size_t n = 0;
  for (const FieldDef& f : kFields) {
    if (f.name == name) n += (f.type == T::Name || f.type == T::WText) ? 1 : f.count;
  }
  return n;
}

// A text field has no numeric slots, so slot loops skip it; a rect field of five elements has 20.
std::size_t SlotCount(const FieldDef& f) {
  switch (f.type) {
    case T::Name:
    case T::WText: return 0;
    case T::Rect: return 4u * f.count;
    default: return f.count;
  }
}

// Rect and every 32-bit type take four bytes, so slot 3 of an I16 field lies at offset + 6.
std::size_t SlotWidth(const FieldDef& f) { return (f.type == T::U16 || f.type == T::I16) ? 2 : 4; }

std::size_t SlotOffset(const FieldDef& f, std::size_t slot) {
  return f.offset + slot * SlotWidth(f);
}

bool SlotSigned(const FieldDef& f) {
  return f.type == T::I16 || f.type == T::I32 || f.type == T::Rect;
}

// Loads keep the sign only for I16, I32 and Rect, so 0xFFFF reads as -1 from an I16 slot but 65535
// from a U16 slot.
std::int64_t LoadSlot(const std::uint8_t* p, const FieldDef& f) {
  if (SlotWidth(f) == 2) {
    std::uint16_t v = platform::LoadLE16(p);
    return SlotSigned(f) ? std::int64_t{static_cast<std::int16_t>(v)} : std::int64_t{v};
  }
  std::uint32_t v = platform::LoadLE32(p);
  return SlotSigned(f) ? std::int64_t{static_cast<std::int32_t>(v)} : std::int64_t{v};
}

// Stores keep the low 16 or 32 bits with no range check, so -1 into a U32 slot becomes 0xFFFFFFFF;
// the range is checked on parse by FitsType.
void StoreSlot(std::uint8_t* p, const FieldDef& f, std::int64_t v) {
  if (SlotWidth(f) == 2) {
    platform::StoreLE16(p, static_cast<std::uint16_t>(v));
  } else {
    platform::StoreLE32(p, static_cast<std::uint32_t>(v));
  }
}

// An empty defaults span gives 0 for every slot.
std::int64_t SlotDefault(const FieldDef& f, std::size_t slot) {
  if (f.defaults.empty()) return 0;
  return slot < f.defaults.size() ? f.defaults[slot] : f.defaults.front();
}

// Each of the five 3-bit groups must hold exactly 1, 2 or 4, and the bits between groups are never
// examined; 0x02420204 gives groups 4, 2, 2, 4, 2 and passes, while 0 fails at the first group.
bool TrackFormatValid(std::uint32_t word) {
  for (int shift : {0, 8, 16, 20, 24}) {
    std::uint32_t group = (word >> shift) & 0x7;
    if (group != 1 && group != 2 && group != 4) return false;
  }
  return true;
}

// Checks one slot value against the field's rule, with slot telling a rect's coordinates apart;
// every rule not listed, such as Never, Fixed, Derived and Path, makes any value fail here.
bool SlotAccepts(const FieldDef& f, std::size_t slot, std::int64_t v) {
  switch (f.rule) {
    case R::AsIs: return true;
    case R::Range:
    case R::CustomPair:
    case R::PublicRange:
    case R::Paper: return v >= f.min && v <= f.max;
    case R::RangeOrUnset: return v == f.unset || (v >= f.min && v <= f.max);
    case R::ZeroOnly: return v == 0;
    case R::TrackFormat: return TrackFormatValid(static_cast<std::uint32_t>(v));
    case R::RectCoord: {
      // Compared unsigned: a negative coordinate is refused.
      std::int64_t limit = (slot % 4 == 0 || slot % 4 == 2) ? 825 : 1200;
      return static_cast<std::uint32_t>(v) <= static_cast<std::uint32_t>(limit) && v >= 0;
    }
    default: return false;
  }
}

}  // namespace devmode
