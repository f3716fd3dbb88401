/*
 * Builds widgets from control templates and gets and sets their text in one way across widget
 * types. CreateControl picks a widget by class, places it, stores the template's style bits as a
 * property, sets its text, and applies the disabled and hidden bits. SetControlText and
 * ControlText test the widget's type in turn. A label keeps its full text in a property, so a
 * shortened display still reads back whole.
 */
#include "platform/ui/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QTreeWidget>

namespace platform::ui {
namespace {

// Holds the template's style bits on the widget so that later text changes can see them.
constexpr char kStyleProperty[] = "orvaneStyle";
// The label's full text, kept apart from what it shows when shortened.
constexpr char kFullTextProperty[] = "orvaneFullText";

// An unknown name falls back to the critical-error icon.
QStyle::StandardPixmap IconFor(const std::string& name) {
  if (name == "warning") return QStyle::SP_MessageBoxWarning;
  if (name == "information") return QStyle::SP_MessageBoxInformation;
  if (name == "question") return QStyle::SP_MessageBoxQuestion;
  if (name == "application") return QStyle::SP_ComputerIcon;
  return QStyle::SP_MessageBoxCritical;
}

QLabel* MakeStatic(const ControlTemplate& c, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);  // text from outside is never markup
  // Either style bit keeps the text on one line.
  label->setWordWrap(!(c.style & (kNoWordWrap | kEndEllipsis)));
  // Centre wins over right when both bits are set.
  Qt::Alignment horizontal = (c.style & kCenter)  ? Qt::AlignHCenter
                             : (c.style & kRight) ? Qt::AlignRight
                                                  : Qt::AlignLeft;
  label->setAlignment(horizontal | Qt::AlignTop);
  if (c.style & kSunken) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return label;
}

QWidget* MakeEdit(const ControlTemplate& c, QWidget* parent) {
  // A multi-line edit takes only the read-only bit; password, length and number apply to
  // single-line edits alone.
  if (c.style & kMultiLine) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setReadOnly(c.style & kReadOnly);
    return edit;
  }
  auto* edit = new QLineEdit(parent);
  if (c.style & kPassword) edit->setEchoMode(QLineEdit::Password);
  if (c.max_length > 0) edit->setMaxLength(c.max_length);
  edit->setReadOnly(c.style & kReadOnly);
  // Accepts only digits, and accepts an empty field.
  if (c.style & kNumber)
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  return edit;
}

QWidget* MakeWidget(const ControlTemplate& c, QWidget* parent, const QRect& pixels) {
  switch (c.cls) {
    case ControlClass::kButton: {
      auto* button = new QPushButton(parent);
      // Without this, a button could become the default when it takes focus; only the
      // kDefaultButton bit makes one.
      button->setAutoDefault(false);
      button->setDefault(c.style & kDefaultButton);
      return button;
    }
    case ControlClass::kCheckBox: return new QCheckBox(parent);
    case ControlClass::kRadioButton: return new QRadioButton(parent);
    case ControlClass::kGroupBox: return new QGroupBox(parent);
    case ControlClass::kStatic: return MakeStatic(c, parent);
    case ControlClass::kIcon: {
      auto* label = new QLabel(parent);
      // A square icon that fits the box: for example, 32 × 20 pixels gives 20.
      int side = std::min(pixels.width(), pixels.height());
      label->setPixmap(QApplication::style()->standardIcon(IconFor(c.text)).pixmap(side, side));
      return label;
    }
    case ControlClass::kEdit: return MakeEdit(c, parent);
    case ControlClass::kComboBox: return new QComboBox(parent);
    case ControlClass::kListBox: {
      auto* list = new QListWidget(parent);
      list->setSortingEnabled(c.style & kSort);
      return list;
    }
    case ControlClass::kUpDown: return new QSpinBox(parent);
    case ControlClass::kListView: {
      auto* view = new QTreeWidget(parent);
      view->setRootIsDecorated(false);
      view->setSelectionMode(QAbstractItemView::SingleSelection);
      view->setUniformRowHeights(true);
      return view;
    }
  }
  // A class not listed above gets a plain widget.
  return new QWidget(parent);
}

// One line that fits the label's width: control characters become blanks
// and the rest ends in an ellipsis when it is too long.
QString Elided(const QLabel* label, const QString& text) {
  QString line = text;
  for (QChar& ch : line)
    if (ch.category() == QChar::Other_Control) ch = u' ';
  // Shortened to the label's current width, so the geometry must already be set.
  return QFontMetrics(label->font()).elidedText(line, Qt::ElideRight, label->width());
}

}  // namespace

QWidget* CreateControl(const ControlTemplate& c, QWidget* parent, const QRect& pixels) {
  QWidget* widget = MakeWidget(c, parent, pixels);
  // Geometry goes first because eliding in SetControlText measures the label's width.
  widget->setGeometry(pixels);
  // Set before the text, since SetControlText reads it to decide on eliding.
  widget->setProperty(kStyleProperty, c.style);
  // An icon's text names its picture, not something to display.
  if (c.cls != ControlClass::kIcon) SetControlText(widget, c.text);
  widget->setEnabled(!(c.style & kDisabled));
  widget->setVisible(!(c.style & kHidden));
  return widget;
}

void SetControlText(QWidget* widget, const std::string& text) {
  QString value = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    // The full text is kept even when a shortened form is shown, and becomes the tooltip.
    label->setProperty(kFullTextProperty, value);
    bool elide = label->property(kStyleProperty).toUInt() & kEndEllipsis;
    label->setText(elide ? Elided(label, value) : value);
    if (elide) label->setToolTip(value);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(value);
  } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    line->setText(value);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    plain->setPlainText(value);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(value);
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // A non-editable combo box selects an item with this text, if there is one; an editable one
    // shows the text.
    combo->setCurrentText(value);
  }
}

std::string ControlText(const QWidget* widget) {
  QString value;
  if (auto* label = qobject_cast<const QLabel*>(widget)) {
    // Reads the kept full text, not the possibly shortened display.
    value = label->property(kFullTextProperty).toString();
  } else if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    value = button->text();
  } else if (auto* line = qobject_cast<const QLineEdit*>(widget)) {
    value = line->text();
  } else if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
    value = plain->toPlainText();
  } else if (auto* group = qobject_cast<const QGroupBox*>(widget)) {
    value = group->title();
  } else if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
    value = combo->currentText();
  }
  // A widget of none of these types gives an empty string.
  return value.toStdString();
}

}  // namespace platform::ui
