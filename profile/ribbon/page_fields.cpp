/*
 * Reads and writes the device-options page's settings directly in a narrow settings record, at the
 * rendering driver's field offsets. Each accessor takes a wide-layout offset and converts it with
 * devmode::PhysicalOffset for the narrow form before a little-endian load or store, so callers
 * never index the record themselves. Bit flags go through one read-modify-write of their 32-bit
 * field. The ribbon and laminator values are shifted between the driver's zero-based numbers and
 * the page's own codes.
 */
#include "profile/ribbon/page_fields.h"

#include "common/devmode/settings_layout.h"
#include "common/devmode/settings_record.h"
#include "platform/base/byte_order.h"
#include "profile/ribbon/ribbon_types.h"

namespace ribbon {
namespace {

namespace off = devmode::off;
namespace bits = devmode::bits;

// Every offset used in this file goes through here, which gives its position in the narrow record
// that record_ holds.
std::size_t At(std::size_t wide_offset) {
  return devmode::PhysicalOffset(devmode::Form::Narrow, wide_offset);
}

constexpr std::uint32_t kDisablePrinting = bits::kEncodeOnly;  // jobOptions2
constexpr std::uint32_t kBackAreaOverlay = 0x20000000;         // areaOptions

// Indexed by lamination slot minus one: slot 1 uses the first pair and slot 3 the third.
constexpr std::size_t kDwell[] = {off::kLaminateDwell1, off::kLaminateDwell2, off::kLaminateDwell3};
constexpr std::size_t kTemp[] = {off::kLaminateTemp1, off::kLaminateTemp2, off::kLaminateTemp3};

}  // namespace

std::uint32_t PageFields::U32(std::size_t wide_offset) const {
  return platform::LoadLE32(record_.data() + At(wide_offset));
}
void PageFields::SetU32(std::size_t wide_offset, std::uint32_t v) {
  platform::StoreLE32(record_.data() + At(wide_offset), v);
}
bool PageFields::Bit(std::size_t wide_offset, std::uint32_t bit) const {
  return (U32(wide_offset) & bit) != 0;
}
// The whole 32-bit field is read and written again, so the other bits in it keep their values;
// setting a bit that is already set leaves the field as it was.
void PageFields::SetBit(std::size_t wide_offset, std::uint32_t bit, bool on) {
  SetU32(wide_offset, on ? U32(wide_offset) | bit : U32(wide_offset) & ~bit);
}

int PageFields::Duplex() const {
  // dmDuplex is a 16-bit signed field, so it is read with LoadLE16 and sign-extended rather than
  // through U32.
  return static_cast<std::int16_t>(platform::LoadLE16(record_.data() + At(off::kDuplex)));
}
void PageFields::SetDuplex(int value) {
  platform::StoreLE16(record_.data() + At(off::kDuplex), static_cast<std::uint16_t>(value));
}
int PageFields::RibbonCode() const {
  // The driver stores the ribbon as a zero-based index, and adding kFirstCode gives the page's
  // code: stored 5 gives 309. A stored value outside 0..5 gives a code outside the list, which is
  // returned as it is.
  return kFirstCode + static_cast<std::int32_t>(U32(off::kRibbonType));
}
void PageFields::SetRibbonCode(int code) {
  SetU32(off::kRibbonType, static_cast<std::uint32_t>(code - kFirstCode));
}

bool PageFields::OverlayFront() const { return Bit(off::kJobOptions, bits::kOverlayFront); }
bool PageFields::OverlayBack() const { return Bit(off::kJobOptions, bits::kOverlayBack); }
void PageFields::SetOverlayBack(bool on) { SetBit(off::kJobOptions, bits::kOverlayBack, on); }
bool PageFields::RotateFront() const { return Bit(off::kJobOptions, bits::kFrontRotation); }
bool PageFields::RotateBack() const { return Bit(off::kJobOptions, bits::kBackRotation); }
bool PageFields::DisablePrinting() const { return Bit(off::kJobOptions2, kDisablePrinting); }
bool PageFields::BackOnly() const { return Bit(off::kJobOptions2, bits::kBackOnly); }
void PageFields::SetBackOnly(bool on) { SetBit(off::kJobOptions2, bits::kBackOnly, on); }
bool PageFields::BackAreaOverlay() const { return Bit(off::kAreaOptions, kBackAreaOverlay); }
void PageFields::SetBackAreaOverlay(bool on) { SetBit(off::kAreaOptions, kBackAreaOverlay, on); }

int PageFields::ColorMatching() const {
  return static_cast<std::int32_t>(U32(off::kColorMatching));
}
int PageFields::ResinDither() const { return static_cast<std::int32_t>(U32(off::kResinDither)); }

int PageFields::LaminatorType() const {
  // The driver's zero-based type t becomes -(t+1): stored 3 gives -4.
  return -(static_cast<std::int32_t>(U32(off::kLaminateType)) + 1);
}

int PageFields::LaminationSlot(int laminator_type) {
  // Undoes LaminatorType's mapping: -4 gives driver type 3, slot 2. -7 gives 6, and any code of 0
  // or above gives a negative type, both slot 0.
  const int driver_type = -laminator_type - 1;
  if (driver_type >= 0 && driver_type <= 2) return 1;
  if (driver_type == 3) return 2;
  if (driver_type == 4 || driver_type == 5) return 3;
  return 0;
}

void PageFields::ClearLaminationSlot(int slot) {
  // Slot 0, which LaminationSlot returns for unknown types, and anything above 3 change nothing.
  if (slot < 1 || slot > 3) return;
  // Out of the driver's ranges, so its merge puts the defaults back.
  platform::StoreLE16(record_.data() + At(kDwell[slot - 1]), 0);
  platform::StoreLE16(record_.data() + At(kTemp[slot - 1]), 0);
}

}  // namespace ribbon
