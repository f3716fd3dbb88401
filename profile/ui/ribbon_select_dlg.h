// The visible ribbon dialog, template 102 "Select Installed Ribbon Type": the
// owner-drawn ribbon list, the detect button and OK, with the device-options
// page's other controls present but hidden. The page's rules run in
// ribbon::RibbonPage; this class shows its state and hands it the user's
// actions.
#pragma once

#include <memory>

#include "platform/ui/dialog.h"
#include "profile/ribbon/page_context.h"
#include "profile/ribbon/ribbon_page.h"

namespace profile_ui {

// Control ids of template 102.
enum RibbonDialogIds : int {
  kRibbonList = 2054,
  kColorMatchingList = 2055,
  kResinDitherList = 2056,
  kBothSidesBox = 2057,
  kSplitBox = 2058,
  kBackOnlyBox = 2059,
  kRotateFrontBox = 2060,
  kRotateBackBox = 2061,
  kDisablePrintingBox = 2062,
  kBackFirstBox = 2214,
  kDetectButton = 2403,
};

const platform::ui::DialogTemplate& RibbonDialogTemplate();

class CRibbonSelectDlg : public platform::ui::Dialog {
 public:
  explicit CRibbonSelectDlg(const ribbon::PageDescription& page);

  const ribbon::RibbonPage& page() const { return page_; }

 protected:
  void OnInitDialog() override;
  void OnCommand(int id) override;

 private:
  void ShowPage();
  void ShowMessage(UINT id, const std::string& caption);

  ribbon::RibbonPage page_;
};

// Runs the dialog modally with no owner; IDOK or IDCANCEL. Refused (IDCANCEL
// without a window) when the description carries no valid context.
int RunRibbonSelectDialog(const ribbon::PageDescription& page);

}  // namespace profile_ui
