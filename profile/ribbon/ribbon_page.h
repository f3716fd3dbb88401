// The device-options page's rules as they act in the ribbon dialog: the
// ribbon list, the both-sides box and the hidden option boxes, the refresh
// that derives their state from the record, the lamination defaults of a
// ribbon change, and detection of the installed ribbon. A plain class: the
// dialog mirrors `controls()` onto its widgets and forwards the user's
// actions, and the hidden run drives it without any window.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/base/types.h"
#include "profile/ribbon/page_context.h"

namespace ribbon {

struct Box {
  bool checked = false;
  bool enabled = true;
};

struct PageControls {
  int ribbon = -1;  // list position
  bool ribbon_enabled = true;
  int color_matching = -1;
  bool color_matching_enabled = true;
  int resin_dither = -1;
  bool resin_dither_enabled = true;
  Box both_sides, split, back_first, back_only, rotate_front, rotate_back, disable_printing;
};

// Shows a numbered message (1690, 1691, 4009) with the printer name as caption.
using MessageSink = std::function<void(UINT id, const std::string& caption)>;

class RibbonPage {
 public:
  // Refused (every call answers 0 and does nothing) unless the description
  // leads to a context with both marks in place.
  explicit RibbonPage(const PageDescription* page);

  bool valid() const;
  const PageControls& controls() const { return controls_; }

  // Creation: lists filled and selected from the record, boxes set.
  int Init();
  // PSN_SETACTIVE and the internal refresh command.
  int Refresh();
  // CBN_SELCHANGE of the ribbon list with the position now selected (-1 none).
  int RibbonSelectionChanged(int position);
  // The both-sides box was clicked and is now `checked`.
  int BothSidesClicked(bool checked);
  // Detection; with a sink, its messages are shown. True on success.
  bool Detect(const MessageSink& messages);

  // Settings the driver's record has no field for (see page_fields.h).
  bool split = false;
  bool back_first = false;
  std::array<int, 3> lamination_third{};

 private:
  PageContext* Context() const;

  const PageDescription* page_;
  PageControls controls_;
};

}  // namespace ribbon
