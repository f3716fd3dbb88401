/*
 * Runs the Clean Printer dialog. At start it ticks Enable Reminder from the profile's reminder
 * mode, fills the texts and title, and paints the cleaning picture at its label's size. OK runs
 * Clean, which resets the profile's cleaning state and then has a CCleaning for this printer queue
 * the command. The dialog ends with kIdOk or kResultNoPrinter by that result, and other commands
 * go to the base dialog.
 */
#include "toolbox/clean_dlg.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "common/printer/printer.h"
#include "toolbox/cleaning.h"
#include "toolbox/resources.h"

namespace {

// Bitmap 138: the cleaning card going into the single feed slot.
QPixmap CleaningPicture(QSize size) {
  // The drawing uses fractions of the size, so at 400 by 200 the printer body spans x 180 to 380
  // and y 30 to 170.
  QPixmap picture(size);
  picture.fill(Qt::white);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const int w = size.width(), h = size.height();
  // The printer's front with its slot.
  QRectF body(w * 0.45, h * 0.15, w * 0.5, h * 0.7);
  p.setPen(QPen(Qt::darkGray, 2));
  p.setBrush(QColor(220, 224, 230));
  p.drawRoundedRect(body, 6, 6);
  p.setBrush(Qt::black);
  // The slot bar straddles the body's left edge from 46 to 56 percent of the height, around the
  // arrow at 51 percent.
  p.drawRect(QRectF(body.left() - 2, h * 0.46, 6, h * 0.1));
  p.setPen(Qt::darkGray);
  p.drawText(body.adjusted(12, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop,
             QStringLiteral("Front Cover closed"));
  p.drawText(QRectF(body.left() + 12, h * 0.44, body.width() - 20, h * 0.14),
             Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Single Feed Slot"));
  // The cleaning card, its backing peeled off, and the way it goes.
  p.setBrush(QColor(255, 255, 255));
  p.setPen(QPen(QColor(30, 90, 170), 2));
  QRectF card(w * 0.05, h * 0.36, w * 0.28, h * 0.3);
  p.drawRoundedRect(card, 4, 4);
  p.drawText(card, Qt::AlignCenter, QStringLiteral("Cleaning Card"));
  p.setPen(QPen(QColor(200, 40, 40), 3));
  const qreal y = h * 0.51;
  p.drawLine(QPointF(card.right() + 6, y), QPointF(body.left() - 10, y));
  p.drawLine(QPointF(body.left() - 10, y), QPointF(body.left() - 18, y - 6));
  p.drawLine(QPointF(body.left() - 10, y), QPointF(body.left() - 18, y + 6));
  return picture;
}

}  // namespace

CCleanDlg::CCleanDlg(std::string printer_name, toolbox::ToolboxProfile& profile, QWidget* parent)
    : Dialog(toolbox::CleanTemplate(), parent),
      printer_name_(std::move(printer_name)),
      profile_(profile) {}

void CCleanDlg::OnInitDialog() {
  int remind = profile_.GetInt(printer_name_, toolbox::kCleanRemind, toolbox::kRemindWhenDue);
  // Any stored mode but kRemindNever ticks the box, including the kRemindWhenDue default for a
  // missing entry.
  enable_reminder_ = remind != toolbox::kRemindNever ? 1 : 0;
  SetCheck(toolbox::IDC_ENABLE_REMINDER, enable_reminder_ != 0);
  SetItemText(toolbox::IDC_INSTRUCTIONS, toolbox::LoadString(toolbox::IDS_CLEAN_INSTRUCTIONS));
  SetItemText(toolbox::IDC_SUPPLIES, toolbox::LoadString(toolbox::IDS_CLEANING_SUPPLIES));
  if (auto* picture = ItemAs<QLabel>(toolbox::IDC_CLEANING_PICTURE))
    picture->setPixmap(CleaningPicture(picture->size()));
  setWindowTitle(
      QString::fromStdString(toolbox::FormatString(toolbox::IDS_CLEAN_CAPTION, {printer_name_})));
  SetForeground();
}

void CCleanDlg::OnCommand(int id) {
  if (id == platform::ui::kIdOk) {
    Clean();
    return;
  }
  Dialog::OnCommand(id);
}

void CCleanDlg::Clean() {
  enable_reminder_ = IsChecked(toolbox::IDC_ENABLE_REMINDER) ? 1 : 0;
  // The state is reset before the command is sent, so the bases are cleared even when queuing
  // fails.
  toolbox::ResetCleaningState(profile_, printer_name_, enable_reminder_ != 0);
  CPrinter printer(printer_name_);
  toolbox::CCleaning cleaning(printer, profile_);
  EndDialog(cleaning.SendCleanCommand() ? platform::ui::kIdOk : toolbox::kResultNoPrinter);
}
