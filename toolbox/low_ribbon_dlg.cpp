/*
 * Shows the low-ribbon notice. OnInitDialog asks IsLowRibbonDue, which also stores the percentage,
 * and ends at once with IDOK when nothing is due. Otherwise it sets the title and the ordering
 * text. The E-Order button shows only when OEM supplies are on, and pressing it opens the ordering
 * address without closing the notice.
 */
#include "toolbox/low_ribbon_dlg.h"

#include "platform/base/log.h"
#include "platform/ui/help_viewer.h"
#include "toolbox/low_ribbon.h"
#include "toolbox/resources.h"

CLowRibbonDlg::CLowRibbonDlg(std::string printer_name, toolbox::ToolboxProfile& profile)
    : Dialog(toolbox::LowRibbonTemplate()),
      printer_name_(std::move(printer_name)),
      profile_(profile) {}

void CLowRibbonDlg::OnInitDialog() {
  CSecurityInfo info(printer_name_);
  if (!toolbox::IsLowRibbonDue(info, profile_)) {
    EndDialog(platform::ui::kIdOk);
    return;
  }
  setWindowTitle(QString::fromStdString(
      toolbox::FormatString(toolbox::IDS_LOW_RIBBON_CAPTION, {printer_name_})));
  unsigned message = toolbox::IDS_ORDER_FROM_LABEL;
  bool on = false;
  // The query must succeed and answer on; otherwise the order-from text stays.
  if (info.IsOemSuppliesOn(&on) && on) {
    if (QWidget* button = Item(toolbox::IDC_EORDER)) button->show();
    message = toolbox::IDS_ORDER_ONLINE;
  }
  SetItemText(toolbox::IDC_ORDER_TEXT, toolbox::LoadString(message));
  SetForeground();
}

void CLowRibbonDlg::OnCommand(int id) {
  if (id == toolbox::IDC_EORDER) {
    EOrder();  // the notice stays open
    return;
  }
  Dialog::OnCommand(id);
}

void CLowRibbonDlg::EOrder() {
  std::optional<std::string> start = toolbox::ConfiguredOrderAddress();
  // Without a configured beginning or a part number, nothing opens and nothing is logged.
  if (!start) return;
  std::string part_number;
  if (!CRibbonInfo(printer_name_).GetOemPartNumber(&part_number)) return;
  std::optional<std::string> address = toolbox::EOrderAddress(*start, part_number);
  if (!address) {
    platform::log::Warning(printer_name_, 0,
                           "toolbox: the ordering address is not an http or https address");
    return;
  }
  // The desktop's handler opens it; nothing goes through a shell.
  platform::ui::ShellExecute(this, "", *address, "", "", platform::ui::SW_SHOWNORMAL);
}
