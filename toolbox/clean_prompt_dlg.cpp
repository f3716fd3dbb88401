/*
 * Shows the cleaning reminder only when cleaning and the reminder are both due, and otherwise ends
 * at once with kIdCancel. The constructor ties the radio buttons to the delay list, which is
 * enabled only for Remind Me. OK runs Answer, which ends the dialog and runs the Clean Printer
 * dialog for Clean Now. It then zeroes the reminder base and stores the mode under the profile's
 * lock.
 */
#include "toolbox/clean_prompt_dlg.h"

#include <QComboBox>
#include <QRadioButton>

#include "common/printer/printer.h"
#include "platform/base/log.h"
#include "toolbox/clean_dlg.h"
#include "toolbox/cleaning.h"
#include "toolbox/resources.h"

namespace {
constexpr int kRemindItems = 4;  // strings 37 to 40, "CleanRemind" 0 to 3
}

CCleanPromptDlg::CCleanPromptDlg(std::string printer_name, toolbox::ToolboxProfile& profile)
    : Dialog(toolbox::CleanPromptTemplate()),
      printer_name_(std::move(printer_name)),
      profile_(profile) {
  // Clean Now takes no delay; Remind Me asks for one.
  if (auto* clean_now = ItemAs<QRadioButton>(toolbox::IDC_CLEAN_NOW)) {
    connect(clean_now, &QRadioButton::clicked, this,
            [this] { EnableItem(toolbox::IDC_REMIND_DELAY, false); });
  }
  if (auto* remind_me = ItemAs<QRadioButton>(toolbox::IDC_REMIND_ME)) {
    connect(remind_me, &QRadioButton::clicked, this,
            [this] { EnableItem(toolbox::IDC_REMIND_DELAY, true); });
  }
}

void CCleanPromptDlg::OnInitDialog() {
  CPrinter printer(printer_name_);
  toolbox::CCleaning cleaning(printer, profile_);
  // Both checks go through CardsSince, which takes a missing base from the current count, so this
  // may write the profile even when the dialog ends unseen.
  if (!cleaning.IsCleaningDue() || !cleaning.IsReminderDue()) {
    EndDialog(platform::ui::kIdCancel);
    return;
  }
  const int remind = cleaning.CleanRemind();
  platform::log::Info(printer_name_, 0, "toolbox: cleaning reminder shown");
  choice_ = remind == toolbox::kRemindWhenDue ? 0 : 1;
  SetCheck(toolbox::IDC_CLEAN_NOW, choice_ == 0);
  SetCheck(toolbox::IDC_REMIND_ME, choice_ == 1);
  setWindowTitle(QString::fromStdString(printer_name_));
  if (auto* delay = ItemAs<QComboBox>(toolbox::IDC_REMIND_DELAY)) {
    delay->clear();
    for (int value = 0; value < kRemindItems; ++value) {
      delay->addItem(QString::fromStdString(toolbox::LoadString(toolbox::IDS_REMIND_NEVER + value)),
                     value);
    }
    delay->setCurrentIndex(delay->findData(remind));
    // The list holds modes 0 to 3, so findData finds no item for 4; item 1 is then shown, greyed
    // like Clean Now leaves it.
    if (remind == toolbox::kRemindWhenDue) {
      delay->setCurrentIndex(1);  // "In 10 Prints"
      delay->setEnabled(false);
    }
  }
  SetForeground();
}

void CCleanPromptDlg::OnCommand(int id) {
  if (id == platform::ui::kIdOk) {
    Answer();
    return;
  }
  Dialog::OnCommand(id);
}

void CCleanPromptDlg::Answer() {
  choice_ = IsChecked(toolbox::IDC_CLEAN_NOW) ? 0 : 1;
  int chosen = toolbox::kRemindNever;
  if (auto* delay = ItemAs<QComboBox>(toolbox::IDC_REMIND_DELAY)) {
    QVariant data = delay->currentData();
    // No current item leaves kRemindNever.
    if (data.isValid()) chosen = data.toInt();
  }
  EndDialog(platform::ui::kIdOk);
  if (choice_ == 0) {
    chosen = toolbox::kRemindWhenDue;
    CCleanDlg clean(printer_name_, profile_);
    if (clean.DoModal() != platform::ui::kIdOk) {
      // Not cleaned: the cleaning interval starts again from the current count.
      profile_.WriteString(printer_name_, toolbox::kCleanCount, "0");
    }
  }
  // The lock comes after the Clean Printer dialog has closed, whose Clean locks the profile
  // itself.
  auto lock = profile_.Lock();
  profile_.WriteString(printer_name_, toolbox::kRemindCount, "0");
  profile_.WriteInt(printer_name_, toolbox::kCleanRemind, chosen);
}
