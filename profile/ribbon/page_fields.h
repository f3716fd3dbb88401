// The settings of the device-options page, read from and written to the
// narrow settings record in the rendering driver's own layout, so that what
// the page changes is what the driver prints with:
//
//   page setting          driver field
//   duplex                dmDuplex
//   ribbon code 304+n     ribbonType n
//   overlay front / back  jobOptions 0x400 / 0x20000000
//   rotate front / back   jobOptions 0x100 / 0x40000000
//   disable printing      jobOptions2 0x40 (the card is only encoded)
//   back side only        jobOptions2 0x2
//   colour matching       colorMatching
//   resin dither          resinDither
//   back overlay area     areaOptions 0x20000000 (the back's area applies to the overlay)
//   laminator type -(t+1) laminateType t, slots as the driver pairs them
//                         (types 0-2 slot 1, 3 slot 2, 4-5 slot 3)
//
// The split-panel flag, print-back-side-first and the third lamination value
// have no field in the driver's record: the page keeps them for its run.
#pragma once

#include <cstdint>
#include <span>

#include "platform/base/types.h"

namespace ribbon {

class PageFields {
 public:
  // A narrow record of at least kPageRecordMinimum bytes.
  explicit PageFields(std::span<BYTE> record) : record_(record) {}

  int Duplex() const;
  void SetDuplex(int value);
  int RibbonCode() const;
  void SetRibbonCode(int code);

  bool OverlayFront() const;
  bool OverlayBack() const;
  void SetOverlayBack(bool on);
  bool RotateFront() const;
  bool RotateBack() const;
  bool DisablePrinting() const;
  bool BackOnly() const;
  void SetBackOnly(bool on);
  bool BackAreaOverlay() const;
  void SetBackAreaOverlay(bool on);

  int ColorMatching() const;
  int ResinDither() const;

  // The page's negative laminator code, and the slot (1 to 3) of a code.
  int LaminatorType() const;
  static int LaminationSlot(int laminator_type);
  void ClearLaminationSlot(int slot);  // dwell and temperature to 0

 private:
  std::uint32_t U32(std::size_t wide_offset) const;
  void SetU32(std::size_t wide_offset, std::uint32_t v);
  bool Bit(std::size_t wide_offset, std::uint32_t bit) const;
  void SetBit(std::size_t wide_offset, std::uint32_t bit, bool on);

  std::span<BYTE> record_;
};

}  // namespace ribbon
