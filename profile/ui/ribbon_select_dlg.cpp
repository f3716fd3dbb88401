/*
 * Builds and runs the visible ribbon dialog from template 102. The constructor fills the three
 * lists from consecutive module strings, makes the ribbon list owner-drawn, and routes list
 * choices and the both-sides box into the RibbonPage it holds. OnInitDialog runs the page's Init
 * and Refresh, and the detect button runs the page's Detect with a message-box callback. After
 * each of these, ShowPage copies the page's values, checks and enabled flags onto the controls, so
 * the controls only mirror the page. RunRibbonSelectDialog refuses a description without a context
 * before any window exists.
 */
#include "profile/ui/ribbon_select_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>

#include "platform/ui/message_box.h"
#include "profile/launcher/module_strings.h"
#include "profile/ribbon/ribbon_types.h"
#include "profile/ui/ribbon_item_painter.h"

namespace profile_ui {
namespace {

using platform::ui::ControlClass;
using platform::ui::kDefaultButton;
using platform::ui::kHidden;

// Entries come from consecutive string ids starting at first_string. A missing string adds an
// empty entry, so list positions still match their offsets from first_string.
void Fill(QComboBox* combo, UINT first_string, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string text = launcher::LoadModuleString(first_string + i, 256).value_or("");
    combo->addItem(QString::fromStdString(text));
  }
}

}  // namespace

const platform::ui::DialogTemplate& RibbonDialogTemplate() {
  // The template is built once on first use. The hidden controls lie below the dialog's 122-unit
  // height, so they exist for ShowPage to set but are never seen.
  static const platform::ui::DialogTemplate kTemplate{
      .id = 102,
      .caption = "Select Installed Ribbon Type",
      .cx = 218,
      .cy = 122,
      .controls = {
          {ControlClass::kStatic, -1, "Select a Ribbon Type from the Drop Down:", 10, 8, 198, 9},
          {ControlClass::kComboBox, kRibbonList, "", 10, 20, 198, 14},
          {ControlClass::kStatic, -1, "OR", 10, 42, 198, 9, platform::ui::kCenter},
          {ControlClass::kStatic, -1, "Select the Button:", 10, 56, 198, 9},
          {ControlClass::kButton, kDetectButton, "Detect Installed Ribbon Type", 10, 68, 198, 15},
          {ControlClass::kButton, platform::ui::kIdOk, "OK", 84, 98, 50, 15, kDefaultButton},
          {ControlClass::kStatic, -1, "&Color Matching:", 10, 130, 60, 9, kHidden},
          {ControlClass::kComboBox, kColorMatchingList, "", 72, 128, 80, 14, kHidden},
          {ControlClass::kStatic, -1, "Resin &Dither:", 10, 146, 60, 9, kHidden},
          {ControlClass::kComboBox, kResinDitherList, "", 72, 144, 80, 14, kHidden},
          {ControlClass::kCheckBox, kBothSidesBox, "P&rint Both Sides", 10, 160, 120, 10, kHidden},
          {ControlClass::kCheckBox, kSplitBox, "&Split 1 Set of Ribbon Panels", 10, 172, 120, 10,
           kHidden},
          {ControlClass::kCheckBox, kBackFirstBox, "Print Back Side &First", 10, 184, 120, 10,
           kHidden},
          {ControlClass::kCheckBox, kBackOnlyBox, "Print &Back Side Only", 10, 196, 120, 10,
           kHidden},
          {ControlClass::kCheckBox, kRotateFrontBox, "Ro&tate Front 180 Degrees", 10, 208, 120, 10,
           kHidden},
          {ControlClass::kCheckBox, kRotateBackBox, "Rot&ate Back 180 Degrees", 10, 220, 120, 10,
           kHidden},
          {ControlClass::kCheckBox, kDisablePrintingBox, "&Disable Printing", 10, 232, 120, 10,
           kHidden},
      }};
  return kTemplate;
}

// The page is passed by address, so the description must outlive the dialog.
CRibbonSelectDlg::CRibbonSelectDlg(const ribbon::PageDescription& page)
    : Dialog(RibbonDialogTemplate()), page_(&page) {
  auto* list = ItemAs<QComboBox>(kRibbonList);
  MakeOwnerDrawn(list);
  Fill(list, launcher::kRibbonNameStrings, ribbon::kCodeCount);
  Fill(ItemAs<QComboBox>(kColorMatchingList), launcher::kColorMatchingStrings, 3);
  Fill(ItemAs<QComboBox>(kResinDitherList), launcher::kResinDitherStrings, 2);
  // A choice the user makes in the list is the list's selection change.
  connect(list, &QComboBox::activated, this, [this](int index) {
    page_.RibbonSelectionChanged(index);
    ShowPage();
  });
  connect(ItemAs<QCheckBox>(kBothSidesBox), &QCheckBox::clicked, this, [this](bool checked) {
    page_.BothSidesClicked(checked);
    ShowPage();
  });
}

void CRibbonSelectDlg::OnInitDialog() {
  // If Init fails, the dialog ends with cancel before Refresh runs or any control is filled.
  if (!page_.Init()) {
    EndDialog(platform::ui::kIdCancel);
    return;
  }
  page_.Refresh();  // the page becoming active
  ShowPage();
  // Centred on the desktop, its own size kept.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void CRibbonSelectDlg::OnCommand(int id) {
  if (id == kDetectButton) {
    // Detect may change the selection and report through ShowMessage. ShowPage afterwards puts the
    // new state on the controls.
    page_.Detect(
        [this](UINT message, const std::string& caption) { ShowMessage(message, caption); });
    ShowPage();
    return;
  }
  // Every other command, OK among them, goes to the base dialog.
  Dialog::OnCommand(id);
}

void CRibbonSelectDlg::ShowMessage(UINT id, const std::string& caption) {
  platform::ui::MessageBox(this, launcher::LoadModuleString(id, 1024).value_or(""), caption,
                           platform::ui::MB_OK | platform::ui::MB_ICONINFORMATION);
}

void CRibbonSelectDlg::ShowPage() {
  const ribbon::PageControls& c = page_.controls();
  SetItemValue(kRibbonList, c.ribbon);
  EnableItem(kRibbonList, c.ribbon_enabled);
  SetItemValue(kColorMatchingList, c.color_matching);
  EnableItem(kColorMatchingList, c.color_matching_enabled);
  SetItemValue(kResinDitherList, c.resin_dither);
  EnableItem(kResinDitherList, c.resin_dither_enabled);
  // Pairing each id with its page box lets one loop set the check and enabled state of all seven
  // boxes.
  const std::pair<int, const ribbon::Box*> boxes[] = {{kBothSidesBox, &c.both_sides},
                                                      {kSplitBox, &c.split},
                                                      {kBackFirstBox, &c.back_first},
                                                      {kBackOnlyBox, &c.back_only},
                                                      {kRotateFrontBox, &c.rotate_front},
                                                      {kRotateBackBox, &c.rotate_back},
                                                      {kDisablePrintingBox, &c.disable_printing}};
  for (const auto& [id, box] : boxes) {
    SetCheck(id, box->checked);
    EnableItem(id, box->enabled);
  }
}

int RunRibbonSelectDialog(const ribbon::PageDescription& page) {
  // Returns cancel without creating a window, so no modal run or observer sees it.
  if (!ribbon::ContextOf(&page)) return platform::ui::kIdCancel;
  CRibbonSelectDlg dialog(page);
  return dialog.DoModal();
}

}  // namespace profile_ui
