/*
 * Applies the device-options page's rules to the settings record in a page context and mirrors
 * them into PageControls. Each handler looks the context up again through the page description and
 * answers 0 or false when the marks fail, so nothing is written through a stale pointer. Init sets
 * list selections from the record, and Refresh derives the enabled states and rewrites the back
 * overlay bits. Ribbon and both-sides changes edit the record and then refresh. Detect compares
 * the printer's reported ribbon number with the record's code.
 */
#include "profile/ribbon/ribbon_page.h"

#include "profile/launcher/module_strings.h"
#include "profile/launcher/program_starts.h"
#include "profile/ribbon/page_fields.h"
#include "profile/ribbon/ribbon_detection.h"
#include "profile/ribbon/ribbon_types.h"

namespace ribbon {
namespace {

constexpr int kDyeSubCode = 309;

// Out-of-range values select the first entry: with count 2, a resin dither of 9 gives 0.
int Selection(int value, int count) { return value >= 0 && value < count ? value : 0; }

}  // namespace

RibbonPage::RibbonPage(const PageDescription* page) : page_(page) {}

PageContext* RibbonPage::Context() const { return ContextOf(page_); }

bool RibbonPage::valid() const { return Context() != nullptr; }

int RibbonPage::Init() {
  PageContext* context = Context();
  if (!context) return 0;
  const PageFields fields(context->Record());
  controls_.ribbon = ListPosition(fields.RibbonCode());
  controls_.color_matching = Selection(fields.ColorMatching(), 3);
  controls_.resin_dither = Selection(fields.ResinDither(), 2);
  controls_.disable_printing.checked = fields.DisablePrinting();
  controls_.rotate_front.checked = fields.RotateFront();
  controls_.rotate_back.checked = fields.RotateBack();
  return 1;
}

int RibbonPage::Refresh() {
  PageContext* context = Context();
  if (!context) return 0;
  PageFields fields(context->Record());
  // Any duplex value except 1 counts as printing both sides, including 2 and unexpected values.
  const bool both_sides = fields.Duplex() != 1;
  const bool back_only = fields.BackOnly();
  PageControls& c = controls_;

  // None of this printer's ribbons can split one panel set between sides.
  c.split = {split, false};
  c.back_first = {back_first, both_sides};
  c.back_only.checked = back_only;
  // Colour matching needs several print panels per side, which none of
  // these ribbons has; the resin dither needs a resin panel.
  c.color_matching_enabled = false;
  c.resin_dither_enabled = fields.RibbonCode() != kDyeSubCode;
  c.both_sides.checked = both_sides;
  c.rotate_front.enabled = !back_only;
  // Back rotation is disabled only when a single side prints and that side is the front, that is
  // duplex 1 without back-only.
  c.rotate_back.enabled = !(fields.Duplex() == 1 && !back_only);

  if (fields.DisablePrinting()) {
    for (Box* box :
         {&c.split, &c.back_first, &c.back_only, &c.both_sides, &c.rotate_front, &c.rotate_back})
      box->enabled = false;
    c.color_matching_enabled = c.resin_dither_enabled = c.ribbon_enabled = false;
  } else {
    c.ribbon_enabled = c.both_sides.enabled = c.back_only.enabled = true;
  }

  // Without a split the back gets its own overlay, on every refresh.
  if (!split) {
    fields.SetOverlayBack(true);
    fields.SetBackAreaOverlay(true);
  }
  return 1;
}

int RibbonPage::RibbonSelectionChanged(int position) {
  PageContext* context = Context();
  if (!context) return 0;
  if (position < 0 || position >= kCodeCount) position = 0;
  controls_.ribbon = position;
  PageFields fields(context->Record());
  fields.SetRibbonCode(kFirstCode + position);
  const int laminator = fields.LaminatorType();
  // Only laminator codes -1, -2 and -5, in slots 1, 1 and 3, get their lamination reset on a
  // ribbon change.
  if (laminator == -1 || laminator == -2 || laminator == -5) {
    const int slot = PageFields::LaminationSlot(laminator);
    fields.ClearLaminationSlot(slot);
    if (slot) lamination_third[slot - 1] = 0;
  }
  Refresh();
  // Unchecking both sides goes through BothSidesClicked, which also clears split and back_first
  // and refreshes again, so the back overlay is written once more.
  if (split) {
    controls_.both_sides.checked = false;
    BothSidesClicked(false);
  }
  return 1;
}

int RibbonPage::BothSidesClicked(bool checked) {
  PageContext* context = Context();
  if (!context) return 0;
  PageFields fields(context->Record());
  if (checked) {
    fields.SetDuplex(2);
    fields.SetBackOnly(false);
  } else {
    fields.SetDuplex(1);
    split = false;
    back_first = false;
  }
  const int laminator = fields.LaminatorType();
  // Codes -6 and -7 fall in this range, but LaminationSlot gives -6 slot 3 and -7 slot 0, and slot
  // 0 is skipped.
  if (laminator >= -7 && laminator <= -1) {
    const int slot = PageFields::LaminationSlot(laminator);
    if (slot) lamination_third[slot - 1] = 0;
  }
  return Refresh();
}

bool RibbonPage::Detect(const MessageSink& messages) {
  PageContext* context = Context();
  if (!context) return false;
  const auto name = launcher::PrinterNameOfHandle(context->printer);
  if (!name) return false;
  auto show = [&](UINT id) {
    if (messages) messages(id, *name);
  };
  const auto info = RequestRibbonInfo(*name);
  if (!info) {
    show(launcher::kRibbonUnavailableString);
    return false;
  }
  const auto reported = ParseRibbonType(*info);
  if (!reported) return false;
  const PageFields fields(context->Record());
  // When the record holds 309, PrinterNumber gives nothing and the comparison fails, so the
  // reported number goes on to the lookup.
  if (PrinterNumber(fields.RibbonCode()) == reported) {
    show(launcher::kRibbonCorrectString);
    return true;
  }
  const auto code = CodeOfPrinterNumber(*reported);
  // A number with no listed code leaves the selection alone, and detection still counts as done.
  if (!code) {
    show(launcher::kRibbonUnavailableString);
    return true;
  }
  RibbonSelectionChanged(ListPosition(*code));
  show(launcher::kRibbonUpdatedString);
  return true;
}

}  // namespace ribbon
