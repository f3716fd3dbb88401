/*
 * Answers panel, heat and ribbon-command questions from the settings record and its ribbon's table
 * entry. PanelCount multiplies the panels a ribbon gives one side by the printed sides, and
 * PanelHeat turns stored heat settings into a clamped command value. The job-fact helpers test
 * model-capability bits against job bits. A ribbon type outside the table gives zero panels, zero
 * print heat and no ribbon command.
 */
#include "render/core/ribbon.h"

#include <algorithm>

namespace render {
namespace {

using namespace devmode;

int Clamp99(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -99, 99)); }

// Each side has at most one print panel and one overlay panel. The print panel matches the generic
// print kind or the kind of this ribbon. Example: print|overlay on a ribbon with an overlay gives
// 2.
int PanelsPerSide(const RibbonInfo& r, std::uint32_t kinds) {
  int n = 0;
  bool print_kind_matches = (kinds & kPrintPanels) || ((kinds & kDyeSubPanels) && r.dyeSub) ||
                            ((kinds & kResinPanels) && !r.dyeSub);
  if (print_kind_matches) ++n;
  if ((kinds & kOverlayPanels) && r.overlay) ++n;
  return n;
}

}  // namespace

const RibbonInfo* RibbonOf(const SettingsRecord& s) { return FindRibbon(s.I32(off::kRibbonType)); }

bool TwoSided(const SettingsRecord& s) {
  return (s.U32(off::kModelCaps2) & bits::kFlipper) && s.I16(off::kDuplex) != DMDUP_SIMPLEX;
}

// Such features count only when the model reports them and the job asks for them.
bool BackSideOnly(const SettingsRecord& s) {
  return s.U32(off::kModelCaps2) & s.U32(off::kJobOptions2) & bits::kBackOnly;
}

bool EncodeOnly(const SettingsRecord& s) {
  return s.U32(off::kModelCaps2) & s.U32(off::kJobOptions2) & bits::kEncodeOnly;
}

bool Landscape(const SettingsRecord& s) {
  return (s.U32(off::kFields) & DM_ORIENTATION) && s.I16(off::kOrientation) == DMORIENT_LANDSCAPE;
}

// Back is zero panels for a one-sided job; Both counts two sides or one.
int PanelCount(const SettingsRecord& s, std::uint32_t kinds, Sides sides) {
  const RibbonInfo* r = RibbonOf(s);
  if (!r) return 0;
  int printed_sides = 0;
  switch (sides) {
    case Sides::Front: printed_sides = 1; break;
    case Sides::Back: printed_sides = TwoSided(s) ? 1 : 0; break;
    case Sides::Both: printed_sides = TwoSided(s) ? 2 : 1; break;
  }
  return printed_sides * PanelsPerSide(*r, kinds);
}

int PanelCount(const SettingsRecord& s, std::uint32_t kinds, Side side) {
  return PanelCount(s, kinds, side == Side::Front ? Sides::Front : Sides::Back);
}

// Classes 0..3 read the low array and 4..7 the high one. Class 5 reads kResinHeatFrontHigh + 4.
std::int32_t ResinHeatFront(const SettingsRecord& s, int heatClass) {
  if (heatClass < 4) return s.I32(off::kResinHeatFrontLow + 4 * heatClass);
  return s.I32(off::kResinHeatFrontHigh + 4 * (heatClass - 4));
}

int PanelHeat(const SettingsRecord& s, Side side, PanelType panel) {
  const RibbonInfo* r = RibbonOf(s);
  // Overlay heat ignores the ribbon type: the stored value plus 11, clamped.
  if (panel == PanelType::Overlay) return Clamp99(std::int64_t{s.I32(off::kOverlayHeat)} + 11);
  if (!r) return 0;
  if (r->dyeSub) return Clamp99(std::int64_t{s.I16(off::kDyeSubIntensity)} + 26);
  // A back-side-only job swaps the heat sides, so its logical front uses the back heat. Example: a
  // back heat of -5 plus 10 gives 5; 95 clamps to 99.
  bool back = (side == Side::Back) != BackSideOnly(s);
  std::int64_t heat =
      back ? s.I32(off::kResinHeatBack + 4 * r->heatClass) : ResinHeatFront(s, r->heatClass);
  return Clamp99(heat + 10);
}

char PanelChar(const SettingsRecord& s, PanelType panel) {
  if (panel == PanelType::Overlay) return '4';
  const RibbonInfo* r = RibbonOf(s);
  return r && r->dyeSub ? '5' : '3';
}

std::optional<RibbonCommand> RibbonCommandBytes(const SettingsRecord& s) {
  const RibbonInfo* r = RibbonOf(s);
  if (!r) return std::nullopt;
  return RibbonCommand{r->printerCode, r->kindByte};
}

}  // namespace render
