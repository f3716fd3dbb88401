// Dialogs built from templates: geometry in dialog units, controls by id,
// safe text, timers on the manual clock, message boxes.
#include "platform/ui/dialog.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "platform/base/clock.h"
#include "platform/ui/message_box.h"
#include "testing/qt_app.h"

namespace platform::ui {
namespace {

// One control of each kind. The static with id -1 is the unnamed control that Item must not find.
// The edit carries password and auto-scroll styles with a limit of 32, and OK is the default
// button.
const DialogTemplate kSample{
    .id = 200,
    .caption = "Sample",
    .cx = 120,
    .cy = 60,
    .controls = {
        {ControlClass::kStatic, 1001, "Title", 4, 8, 100, 8},
        {ControlClass::kStatic, 1002, "", 4, 20, 40, 8, kEndEllipsis},
        {ControlClass::kEdit, 1003, "", 4, 32, 60, 12, kPassword | kAutoHScroll, 32},
        {ControlClass::kButton, kIdOk, "&OK", 66, 44, 50, 14, kDefaultButton},
        {ControlClass::kStatic, -1, "unnamed", 4, 44, 40, 8},
    }};

class UiTest : public ::testing::Test {
 protected:
  // Widgets need a Qt application, so one is made before each test builds a dialog.
  void SetUp() override { testing_support::QtApp(); }
  // Clears the modal observer so a lambda that captures a finished test's locals is never run by a
  // later dialog.
  void TearDown() override { SetModalObserverForTesting(nullptr); }
};

TEST_F(UiTest, TemplateGeometryFollowsTheDialogFontInDialogUnits) {
  Dialog dialog(kSample);
  const BaseUnits& units = dialog.Units();
  EXPECT_EQ(units.x, UnitsForFont(DialogFont("MS Sans Serif", 8)).x);
  // Non-zero base units keep the geometry checks below from passing trivially with everything at
  // zero.
  ASSERT_GT(units.x, 3);
  ASSERT_GT(units.y, 8);
  // The host font stands for a sans font that exists here.
  QFontInfo info(dialog.TemplateFont());
  EXPECT_NE(info.family(), QString("MS Sans Serif"));
  EXPECT_EQ(info.pointSize(), 8);
  // 4 horizontal units are one average character, 8 vertical ones its height.
  EXPECT_EQ(dialog.Item(1001)->geometry(), QRect(units.x, units.y, 25 * units.x, units.y));
  // The width is 120/4 = 30 characters. The height rounds 60 eighths of a line to the nearest
  // pixel: units.y 13 gives (780+4)/8 = 98.
  EXPECT_EQ(dialog.size(), QSize(30 * units.x, (60 * units.y + 4) / 8));
  EXPECT_EQ(dialog.windowTitle(), "Sample");
}

TEST_F(UiTest, ControlsAreFoundByIdAndKeepTheirStyles) {
  Dialog dialog(kSample);
  // A control with id -1 exists but is not addressable; an unknown id also gives null.
  EXPECT_EQ(dialog.Item(-1), nullptr);
  EXPECT_EQ(dialog.Item(4242), nullptr);
  auto* edit = dialog.ItemAs<QLineEdit>(1003);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(edit->maxLength(), 32);
  auto* ok = dialog.ItemAs<QPushButton>(kIdOk);
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isDefault());
  // ItemText returns the template text with its '&' mnemonic kept.
  EXPECT_EQ(dialog.ItemText(kIdOk), "&OK");
}

TEST_F(UiTest, StaticTextFromOutsideIsPlainAndElidedWhereAsked) {
  Dialog dialog(kSample);
  // Markup and entities must be shown literally, not interpreted.
  dialog.SetItemText(1001, "<b>bold?</b> &amp;");
  auto* title = dialog.ItemAs<QLabel>(1001);
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  EXPECT_EQ(title->text(), "<b>bold?</b> &amp;");

  // 5000 characters holding a newline, a control character and invalid UTF-8. The label must show
  // a short single line ending in U+2026, while ItemText still returns the whole text.
  std::string long_text(5000, 'W');
  long_text[10] = '\n';
  long_text[20] = '\x01';
  long_text += "\xff\xfe";  // not UTF-8
  dialog.SetItemText(1002, long_text);
  auto* line = dialog.ItemAs<QLabel>(1002);
  EXPECT_LT(line->text().size(), 100);
  EXPECT_TRUE(line->text().endsWith(QChar(0x2026)));
  EXPECT_FALSE(line->text().contains('\n'));
  EXPECT_FALSE(line->text().contains(QChar(1)));
  EXPECT_EQ(dialog.ItemText(1002).size() >= 5000, true);  // the full text is kept
}

// Ticks three times a second apart, then ends with the tick count.
class TickingDialog : public Dialog {
 public:
  TickingDialog() : Dialog(kSample) {}
  int ticks = 0;

 protected:
  // Timer 1 is set when the dialog opens, so it is due 1000 ms after the clock's time at that
  // moment.
  void OnInitDialog() override { SetTimer(1, 1000); }
  void OnTimer(int id) override {
    ASSERT_EQ(id, 1);
    // The third tick ends the dialog with 100 + 3 = 103.
    if (++ticks == 3) EndDialog(100 + ticks);
  }
};

TEST_F(UiTest, TimersTickOnThePlatformClockOnly) {
  // The clock starts at 5000, so timer 1 first falls due at 6000.
  ManualClock clock(5000);
  ScopedClock scoped(clock);
  TickingDialog dialog;
  std::vector<int> fired;
  // The observer runs inside DoModal. At 5000 and 5999 nothing fires, at 6000 one timer fires, and
  // then 7000 and 8000 give ticks two and three, ending the dialog.
  SetModalObserverForTesting([&](QDialog&) {
    fired.push_back(dialog.RunDueTimers());  // nothing due at once
    clock.Advance(999);
    fired.push_back(dialog.RunDueTimers());
    clock.Advance(1);
    fired.push_back(dialog.RunDueTimers());
    clock.Advance(1000);
    dialog.RunDueTimers();
    clock.Advance(1000);
    dialog.RunDueTimers();
  });
  EXPECT_EQ(dialog.DoModal(), 103);
  EXPECT_EQ(fired, (std::vector<int>{0, 0, 1}));
  EXPECT_FALSE(dialog.HasTimer(1));  // closing kills the dialog's timers
}

TEST_F(UiTest, EscapeActsAsCancelAndDefaultOkEnds) {
  Dialog dialog(kSample);
  // reject is the Escape path and gives kIdCancel. The same dialog object is then run modally a
  // second time.
  SetModalObserverForTesting([](QDialog& d) { d.reject(); });
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
  SetModalObserverForTesting([&](QDialog&) { dialog.ItemAs<QPushButton>(kIdOk)->click(); });
  EXPECT_EQ(dialog.DoModal(), kIdOk);
}

TEST_F(UiTest, MessageBoxesMapButtonsIconsAndResults) {
  struct Case {
    UINT type;
    QMessageBox::Icon icon;
    // The press field encodes its own case: NoButton means close the box instead of clicking.
    QMessageBox::StandardButton press;  // NoButton: close the box
    int result;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, QMessageBox::Critical, QMessageBox::Ok, kIdOk},
      {MB_YESNO | MB_ICONQUESTION, QMessageBox::Question, QMessageBox::No, kIdNo},
      {MB_YESNO | MB_ICONQUESTION, QMessageBox::Question, QMessageBox::NoButton, kIdNo},
      {MB_OKCANCEL | MB_ICONWARNING, QMessageBox::Warning, QMessageBox::NoButton, kIdCancel},
      {MB_RETRYCANCEL | MB_ICONINFORMATION, QMessageBox::Information, QMessageBox::Retry, kIdRetry},
  };
  for (const Case& c : cases) {
    QMessageBox::Icon seen = QMessageBox::NoIcon;
    QString title;
    SetModalObserverForTesting([&](QDialog& d) {
      // The observer receives the message box as a QDialog; the cast relies on MessageBox showing
      // a QMessageBox.
      auto& box = static_cast<QMessageBox&>(d);
      seen = box.icon();
      title = box.windowTitle();
      if (c.press == QMessageBox::NoButton) {
        box.reject();
      } else {
        box.button(c.press)->click();
      }
    });
    // Closing a Yes/No box yields kIdNo, while closing an OK/Cancel box yields kIdCancel.
    // Streaming c.type names the failing case.
    EXPECT_EQ(MessageBox(nullptr, "text", "", c.type), c.result) << c.type;
    EXPECT_EQ(seen, c.icon);
    // An empty caption gives the title "Error".
    EXPECT_EQ(title, "Error");
  }
}

}  // namespace
}  // namespace platform::ui
