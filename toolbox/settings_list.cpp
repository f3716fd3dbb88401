/*
 * Shows the printer settings in a three-column QTreeWidget and edits the current values in place.
 * Each row keeps a pointer to its CPrinterSetting in the name cell's user role, and the list does
 * not own that setting. A click posts BeginEdit, which lays one CSettingEdit over the row's
 * Current cell. When that editor loses focus it posts EndEdit, which keeps a value in range,
 * reports an out-of-range value, and then deletes the editor. RowPainter draws every cell and
 * shows a Current text that differs from the Default text in red.
 */
#include "toolbox/settings_list.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

#include "platform/ui/message_box.h"
#include "toolbox/decimal_text.h"
#include "toolbox/resources.h"

namespace {

constexpr int kNameColumn = 0;
constexpr int kDefaultColumn = 1;
constexpr int kCurrentColumn = 2;
// The name cell's data at this role holds the setting's address as a quintptr.
constexpr int kSettingRole = Qt::UserRole;
// The editor keeps this many pixels at its right for the arrow buttons, and also sets this right
// text margin so the text stays clear of them.
constexpr int kUpDownWidth = 16;
// The host's limit of an edit field whose limit is not set.
constexpr int kDefaultEditLimit = 32767;

// Each cell framed, its text on one line inset 2 pixels from the left and 1
// from the top, vertically centred; a changed Current value in red.
class RowPainter : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // Saving and restoring the painter keeps pen changes from reaching the next cell painted.
    painter->save();
    if (option.state & QStyle::State_Selected)
      painter->fillRect(option.rect, option.palette.highlight());
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    QColor color = option.state & QStyle::State_Selected
                       ? option.palette.color(QPalette::HighlightedText)
                       : option.palette.color(QPalette::Text);
    const QString text = index.data().toString();
    // The comparison is on text, so a default "5" with a current "05" is also drawn in red.
    if (index.column() == kCurrentColumn &&
        text != index.siblingAtColumn(kDefaultColumn).data().toString())
      color = QColor(255, 0, 0);
    painter->setPen(color);
    // Text wider than the inset area is cut off with an ellipsis at the right.
    QRect inner = option.rect.adjusted(2, 1, -2, 0);
    painter->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(text, Qt::ElideRight, inner.width()));
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The base width is kept and only the height is replaced.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Twice the dialog font's height.
    size.setHeight(2 * option.fontMetrics.height());
    return size;
  }
};

}  // namespace

// ---- the editor ----------------------------------------------------------

CSettingEdit::CSettingEdit(int row, const CPrinterSetting& setting, const QString& text,
                           QWidget* parent)
    : QLineEdit(parent),
      row_(row),
      minimum_(setting.minimum),
      maximum_(setting.maximum),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)) {
  // A positive maximum also serves as the character limit; zero or a negative maximum falls back
  // to the host default.
  setMaxLength(setting.maximum > 0 ? setting.maximum : kDefaultEditLimit);
  setText(text);
  // std::max(minimum_, maximum_) keeps clamp's lower bound no higher than its upper bound even
  // when maximum is below minimum.
  position_ =
      std::clamp(toolbox::AtoiValue(text.toStdString()), minimum_, std::max(minimum_, maximum_));
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {up_, down_}) {
    button->setFocusPolicy(Qt::NoFocus);  // pressing it keeps the field editing
    // Holding a button down repeats its clicks, and each repeat steps once.
    button->setAutoRepeat(true);
    button->setCursor(Qt::ArrowCursor);
  }
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
  setTextMargins(0, 0, kUpDownWidth, 0);
}

void CSettingEdit::Step(int delta) {
  // The position follows what the field holds now, as the field's buddy
  // control reads it before each step.
  const toolbox::DecimalPrefix typed = toolbox::ReadDecimal(text().toStdString());
  const int top = std::max(minimum_, maximum_);
  // If no digits could be read, the last position is kept. Example: with a range of 0 to 10,
  // typing "12" and pressing up sets the position to 10, and it stays 10.
  if (typed.used > 0) {
    position_ =
        static_cast<int>(std::clamp<long long>(typed.value, minimum_, static_cast<long long>(top)));
  }
  position_ = std::clamp(position_ + delta, minimum_, top);
  // setText fires textChanged, which the list forwards to on_value_changed.
  setText(QString::number(position_));
}

void CSettingEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  // An odd height favours the down button: a height of 21 gives up 10 pixels and down 11.
  const int half = height() / 2;
  up_->setGeometry(width() - kUpDownWidth, 0, kUpDownWidth, half);
  down_->setGeometry(width() - kUpDownWidth, half, kUpDownWidth, height() - half);
}

void CSettingEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (on_focus_lost) {
    // Posted: the editor is not destroyed inside its own focus change.
    QTimer::singleShot(0, this, [this] {
      // EndEdit clears on_focus_lost, so this second check stops a posted call that was overtaken;
      // the timer is dropped if the editor has already been deleted.
      if (on_focus_lost) on_focus_lost(row_);
    });
  }
}

// ---- the list --------------------------------------------------------------

CSettingsList::CSettingsList(QTreeWidget* view) : view_(view) {
  // The delegate is parented to the view, which deletes it.
  view_->setItemDelegate(new RowPainter(view_));
  // Starting at zero columns lets InsertColumn accept column 0 first.
  view_->setColumnCount(0);
  view_->header()->setSectionsMovable(false);
  // The tree's own editors are off, so every edit goes through CSettingEdit.
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A click on a row: make it visible, then (posted) begin editing it.
  connect(view_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
    view_->scrollToItem(item);
    int row = view_->indexOfTopLevelItem(item);
    // The row is captured by value, and BeginEdit runs only after the click handling has returned.
    QTimer::singleShot(0, this, [this, row] { BeginEdit(row); });
  });
  // Scrolling ends the editing; moving the thumb and the end of a scroll do not.
  connect(view_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
    if (action != QAbstractSlider::SliderMove) TakeFocus();
  });
  view_->viewport()->installEventFilter(this);
}

bool CSettingsList::eventFilter(QObject* watched, QEvent* event) {
  // The wheel event is still passed on afterwards, so the list scrolls as usual.
  if (watched == view_->viewport() && event->type() == QEvent::Wheel) TakeFocus();
  return QObject::eventFilter(watched, event);
}

void CSettingsList::TakeFocus() {
  // Moving the focus to the view makes the editor lose focus, and that loss posts EndEdit.
  if (editor_ && editor_->hasFocus()) view_->setFocus();
}

bool CSettingsList::InsertColumn(int column, const std::string& heading) {
  // Columns must be added in order: inserting column 2 before column 1 returns false.
  if (column != view_->columnCount()) return false;
  QTreeWidgetItem* header = view_->headerItem();
  view_->setColumnCount(column + 1);
  header->setText(column, QString::fromStdString(heading));
  header->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
  return true;
}

bool CSettingsList::AppendRow(const std::string& name, const std::string& default_text,
                              const std::string& current_text, const CPrinterSetting* setting) {
  // Parenting the item to the view appends it as the last row, so this always succeeds.
  auto* item = new QTreeWidgetItem(view_);
  item->setText(kNameColumn, QString::fromStdString(name));
  item->setText(kDefaultColumn, QString::fromStdString(default_text));
  item->setText(kCurrentColumn, QString::fromStdString(current_text));
  item->setData(kNameColumn, kSettingRole,
                QVariant::fromValue(reinterpret_cast<quintptr>(setting)));
  return true;
}

// Out-of-range rows, and rows that carry no setting, give nullptr.
const CPrinterSetting* CSettingsList::SettingOf(int row) const {
  QTreeWidgetItem* item = view_->topLevelItem(row);
  if (!item) return nullptr;
  return reinterpret_cast<const CPrinterSetting*>(
      item->data(kNameColumn, kSettingRole).value<quintptr>());
}

// This is a linear scan that compares stored addresses; it returns -1 when nothing matches.
int CSettingsList::FindRow(const CPrinterSetting* setting) const {
  for (int row = 0; row < view_->topLevelItemCount(); ++row) {
    if (SettingOf(row) == setting) return row;
  }
  return -1;
}

int CSettingsList::RowCount() const { return view_->topLevelItemCount(); }

std::string CSettingsList::DefaultText(int row) const {
  QTreeWidgetItem* item = view_->topLevelItem(row);
  return item ? item->text(kDefaultColumn).toStdString() : std::string();
}

std::string CSettingsList::CurrentText(int row) const {
  QTreeWidgetItem* item = view_->topLevelItem(row);
  return item ? item->text(kCurrentColumn).toStdString() : std::string();
}

void CSettingsList::SetCurrentText(int row, const std::string& text) {
  if (QTreeWidgetItem* item = view_->topLevelItem(row))
    item->setText(kCurrentColumn, QString::fromStdString(text));
}

void CSettingsList::SizeColumns() {
  // The client width, known before the list is first shown: its inside
  // less the scroll bar that its rows will need.
  const int width = view_->contentsRect().width() - view_->verticalScrollBar()->sizeHint().width();
  // Example: a usable width of 401 gives 200, 100 and 100, and the remainder is left unused.
  view_->setColumnWidth(kNameColumn, width / 2);
  view_->setColumnWidth(kDefaultColumn, width / 4);
  view_->setColumnWidth(kCurrentColumn, width / 4);
}

void CSettingsList::BeginEdit(int row) {
  // Only one editor exists at a time, so clicks during an edit are ignored.
  if (editor_) return;
  QTreeWidgetItem* item = view_->topLevelItem(row);
  const CPrinterSetting* setting = SettingOf(row);
  if (!item || !setting) return;
  QRect cell = view_->visualItemRect(item);
  // The row's rectangle is narrowed to the Current column's position in the viewport, which
  // already takes horizontal scrolling into account.
  cell.setLeft(view_->header()->sectionViewportPosition(kCurrentColumn));
  cell.setWidth(view_->header()->sectionSize(kCurrentColumn));
  editor_ = new CSettingEdit(row, *setting, item->text(kCurrentColumn), view_->viewport());
  editor_->setGeometry(cell);
  editor_->show();
  editor_->setFocus();
  // Every text change is reported, including changes made by the arrows and changes that are later
  // rejected.
  QObject::connect(editor_, &QLineEdit::textChanged, this, [this] {
    if (on_value_changed) on_value_changed();
  });
  editor_->on_focus_lost = [this](int edited) { EndEdit(edited); };
}

void CSettingsList::EndEdit(int row) {
  // A posted call for another row, or one arriving after the edit has ended, is ignored.
  if (!editor_ || editor_->row() != row) return;
  QPointer<CSettingEdit> editor = editor_;
  // editor_ and the callback are cleared before the modal message box can move the focus, so no
  // second EndEdit runs and a new BeginEdit can start.
  editor_ = nullptr;
  editor->on_focus_lost = nullptr;
  const std::string typed = editor->text().toStdString();
  const CPrinterSetting* setting = SettingOf(row);
  const toolbox::DecimalPrefix number = toolbox::ReadDecimal(typed);
  // Example: with a range of 0 to 10 and a current "5", typing "7" stores "7" and the cell turns
  // red; typing "12" shows the message and keeps "5"; typing "5" or no digits changes nothing.
  if (setting && number.used > 0 && typed != CurrentText(row)) {
    if (number.value >= setting->minimum && number.value <= setting->maximum) {
      SetCurrentText(row, typed);
      if (on_value_changed) on_value_changed();
    } else {
      platform::ui::MessageBox(
          view_->window(),
          toolbox::FormatString(toolbox::IDS_OUT_OF_RANGE, {std::to_string(setting->maximum),
                                                            std::to_string(setting->minimum)}),
          "Toolbox", platform::ui::MB_OK | platform::ui::MB_ICONINFORMATION);
    }
  }
  editor->hide();
  // Deletion is deferred because this call can run from inside the editor's own posted callback.
  editor->deleteLater();
}
