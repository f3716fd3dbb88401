/*
 * Draws ribbon list entries by hand. PaintRibbonItem fills the background for the entry's state,
 * draws one coloured box per swatch that ribbon::PanelSwatches finds for the name, then the rest
 * of the text, plus a dotted frame when selected. RibbonItemDelegate uses it for each drop-down
 * row. SelectionFieldPainter, an event filter on the combo box, lets the style draw the frame and
 * arrow, then uses it for the edit field with the current text. MakeOwnerDrawn installs both on
 * one combo box, with the combo as their Qt parent.
 */
#include "profile/ui/ribbon_item_painter.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "profile/ribbon/ribbon_types.h"

namespace profile_ui {
namespace {

QColor ToColor(ribbon::Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

// Draws the combo box's frame and arrow, then its current entry ourselves.
class SelectionFieldPainter : public QObject {
 public:
  using QObject::QObject;
  // Only paint events are taken over. Returning true suppresses the combo's own painting so the
  // field is not drawn twice, and every other event passes on.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* combo = qobject_cast<QComboBox*>(watched);
    if (!combo || event->type() != QEvent::Paint) return false;
    QStylePainter painter(combo);
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    // Focus is passed as the selected state, so the field is highlighted only while the combo has
    // focus.
    PaintRibbonItem(painter, field, combo->currentText(), {combo->hasFocus(), combo->isEnabled()},
                    combo->palette());
    return true;
  }
};

}  // namespace

void PaintRibbonItem(QPainter& painter, const QRect& rect, const QString& text, ItemState state,
                     const QPalette& palette) {
  painter.save();
  // Selected is checked first, so a selected but disabled entry still gets the highlight colours.
  const QColor background = state.selected   ? palette.color(QPalette::Highlight)
                            : !state.enabled ? palette.color(QPalette::Button)
                                             : palette.color(QPalette::Base);
  const QColor foreground = state.selected   ? palette.color(QPalette::HighlightedText)
                            : !state.enabled ? palette.color(QPalette::Disabled, QPalette::Text)
                                             : palette.color(QPalette::Text);
  painter.fillRect(rect, background);

  const QFontMetrics metrics(painter.font());
  const std::string name = text.toStdString();
  const std::vector<ribbon::Swatch> swatches = ribbon::PanelSwatches(name);
  // Swatches start 2 px inside the rect. Each box is the width of "W" plus 2 and inset 1 px top
  // and bottom. With a "W" advance of 8, a box spans x to x+9 and the next one starts at x+11.
  int x = rect.left() + 2;
  for (const ribbon::Swatch& swatch : swatches) {
    const QString letter(QChar(swatch.letter));
    const QRect box(x, rect.top() + 1, metrics.horizontalAdvance(QStringLiteral("W")) + 2,
                    rect.height() - 2);
    painter.fillRect(box, ToColor(swatch.fill));
    painter.setPen(ToColor(swatch.text));
    painter.drawText(box, Qt::AlignCenter, letter);
    x = box.right() + 2;
  }
  painter.setPen(foreground);
  // As many leading characters are skipped as there are swatches. For "KO - ..." with two
  // swatches, plain text starts at " - ...".
  const QString rest = text.mid(static_cast<qsizetype>(swatches.size()));
  painter.drawText(QRect(x, rect.top(), rect.right() - x, rect.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, rest);
  if (state.selected) {
    painter.setPen(QPen(foreground, 1, Qt::DotLine));
    // Shrinking the rect by 1 keeps the 1-pixel pen inside the entry's area.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
  }
  painter.restore();
}

void RibbonItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  PaintRibbonItem(
      *painter, option.rect, index.data(Qt::DisplayRole).toString(),
      {(option.state & QStyle::State_Selected) != 0, (option.state & QStyle::State_Enabled) != 0},
      option.palette);
}

QSize RibbonItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  const QFontMetrics metrics(option.font);
  // The width is the text width plus 40 px of room for the swatches and margins. The height is
  // exactly one line of the option's font.
  return {metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 40, metrics.height()};
}

void MakeOwnerDrawn(QComboBox* combo) {
  combo->setItemDelegate(new RibbonItemDelegate(combo));
  combo->installEventFilter(new SelectionFieldPainter(combo));
  // The field is kept 2 px taller than a line of the combo's font.
  combo->setMinimumHeight(QFontMetrics(combo->font()).height() + 2);
}

}  // namespace profile_ui
