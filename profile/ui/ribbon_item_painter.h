// Drawing one entry of the owner-drawn ribbon list: the background for its
// state, a swatch in the panel's colours for each panel letter the name
// begins with, then the rest of the name; the selected entry gets a focus
// rectangle. The same drawing serves the drop-down's entries and its
// selection field.
#pragma once

#include <QComboBox>
#include <QStyledItemDelegate>

namespace profile_ui {

struct ItemState {
  bool selected = false;
  bool enabled = true;
};

void PaintRibbonItem(QPainter& painter, const QRect& rect, const QString& text, ItemState state,
                     const QPalette& palette);

// The list's entries: as high as the dialog font's text.
class RibbonItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Makes a combo box draw its entries and its selection field (2 pixels
// taller than an entry) with PaintRibbonItem.
void MakeOwnerDrawn(QComboBox* combo);

}  // namespace profile_ui
