// The ribbon dialog on the offscreen platform: what it shows, what the
// user's actions do to the record, and how the list draws its entries.
#include "profile/ribbon/ribbon_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

#include "common/devmode/settings_merge.h"
#include "common/devmode/settings_record.h"
#include "common/printer/printer_handle.h"
#include "common/printer/tests/printer_fixture.h"
#include "platform/ui/dialog.h"
#include "profile/launcher/module_strings.h"
#include "profile/ribbon/page_fields.h"
#include "profile/ribbon/ribbon_detection.h"
#include "profile/ui/ribbon_item_painter.h"
#include "profile/ui/ribbon_select_dlg.h"
#include "testing/qt_app.h"

namespace {

using profile_ui::CRibbonSelectDlg;
namespace off = devmode::off;

// The labels, with id -1, are skipped. Visible ids must be, in template order, the list, the
// detect button and OK (1), and the hidden ids must be the page's other controls in template
// order.
TEST(RibbonDialogTemplate, ShowsTheListTheButtonAndOkAndHidesThePageOptions) {
  const auto& t = profile_ui::RibbonDialogTemplate();
  EXPECT_EQ(t.id, 102);
  EXPECT_EQ(t.caption, "Select Installed Ribbon Type");
  EXPECT_EQ(t.cx, 218);
  EXPECT_EQ(t.cy, 122);
  EXPECT_EQ(t.font, "MS Sans Serif");
  EXPECT_EQ(t.font_points, 8);
  std::vector<int> visible, hidden;
  for (const auto& c : t.controls)
    if (c.id != -1) ((c.style & platform::ui::kHidden) ? hidden : visible).push_back(c.id);
  EXPECT_EQ(visible, (std::vector<int>{2054, 2403, 1}));
  EXPECT_EQ(hidden, (std::vector<int>{2055, 2056, 2057, 2058, 2214, 2059, 2060, 2061, 2062}));
}

// The dialog for a real printer of the test spooler on the model's default
// record; the user is a function run inside the modal loop.
class RibbonDialog : public ::testing::Test {
 protected:
  // The Qt application must exist before any widget. record_ starts as the model's default narrow
  // record, not the printer's stored one.
  void SetUp() override {
    testing_support::QtApp();
    printer_test::Home();
    printer_test::AddTestPrinter(kPrinter);
    ASSERT_TRUE(open_.OpenA(kPrinter, PRINTER_ALL_ACCESS));
    devmode::SettingsRecord defaults(devmode::Form::Narrow);
    ASSERT_TRUE(devmode::BuildDefaultSettings(devmode::FormResolver{}, defaults, u"Orvane"));
    record_.assign(defaults.bytes().begin(), defaults.bytes().end());
  }
  // The test hooks are global, so they are cleared here to keep them out of the next test.
  void TearDown() override {
    platform::ui::SetModalObserverForTesting(nullptr);
    ribbon::SetRibbonInfoReaderForTesting(nullptr);
  }

  // Runs the visible dialog; `user` acts in it and must end it. Message
  // boxes are recorded and answered with OK.
  bool Run(std::function<void(CRibbonSelectDlg&)> user) {
    // The observer sees every modal dialog as it starts. Message boxes are logged as "title: text"
    // and closed with OK, and the ribbon dialog goes to `user`, which must end it or Run never
    // returns.
    platform::ui::SetModalObserverForTesting([this, user](QDialog& dialog) {
      if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        messages_.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
        box->done(QMessageBox::Ok);
      } else if (auto* ribbon = dynamic_cast<CRibbonSelectDlg*>(&dialog)) {
        user(*ribbon);
      }
    });
    ribbon::VisibleDialog dialog = profile_ui::RunRibbonSelectDialog;
    // Going by these tests, the result is true for OK and false for a cancelled or closed dialog.
    return ribbon::RunRibbonDialog(open_.get(), kPrinter, record_, &dialog);
  }
  // The fields read and write record_ in place, so a SetRibbonCode here is what the dialog later
  // shows.
  ribbon::PageFields Fields() { return ribbon::PageFields(record_); }

  static constexpr char kPrinter[] = "Dialog Printer";
  orvane::ScopedPrinter open_;
  std::vector<BYTE> record_;
  std::vector<std::string> messages_;
};

// Code 305 must show as the "K - Premium Resin" entry. setCurrentIndex does not emit activated, so
// the test emits it to act as the user. Position 4 plus OK must store code 308.
TEST_F(RibbonDialog, ChoosingFromTheListAndOkStoresTheRibbon) {
  Fields().SetRibbonCode(305);
  EXPECT_TRUE(Run([](CRibbonSelectDlg& d) {
    auto* list = d.ItemAs<QComboBox>(profile_ui::kRibbonList);
    EXPECT_EQ(list->count(), 6);
    EXPECT_EQ(list->currentText().toStdString(), "K - Premium Resin");
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(d.Item(profile_ui::kBothSidesBox)->isVisible());
    list->setCurrentIndex(4);
    emit list->activated(4);
    d.ItemAs<QPushButton>(platform::ui::kIdOk)->click();
  }));
  EXPECT_EQ(Fields().RibbonCode(), 308);
}

// The stubbed reader gives the detect step its printer answer. Detect selects the "KO" entry and
// shows one message captioned with the printer name. The close box then cancels, so record_ must
// be byte-identical to before despite the new selection.
TEST_F(RibbonDialog, DetectShowsItsMessageWithThePrinterAsCaptionAndTheCloseBoxCancels) {
  Fields().SetRibbonCode(309);
  const std::vector<BYTE> before = record_;
  ribbon::SetRibbonInfoReaderForTesting([](const std::string&) { return std::string("Type=5;"); });
  std::string shown;
  EXPECT_FALSE(Run([&](CRibbonSelectDlg& d) {
    d.ItemAs<QPushButton>(profile_ui::kDetectButton)->click();
    shown = d.ItemAs<QComboBox>(profile_ui::kRibbonList)->currentText().toStdString();
    d.close();  // the close box
  }));
  EXPECT_EQ(shown, "KO - Premium Resin/Overlay");
  EXPECT_EQ(messages_,
            (std::vector<std::string>{std::string(kPrinter) +
                                      ": The ribbon selection has been successfully updated."}));
  EXPECT_EQ(record_, before);
}

// The record is copied into a SettingsRecord only to use its setter, then back. The encode-only
// bit must show as a checked disable-printing box and a disabled ribbon list.
TEST_F(RibbonDialog, DisablePrintingShowsTheListDisabled) {
  devmode::SettingsRecord r(devmode::Form::Narrow);
  std::copy(record_.begin(), record_.end(), r.bytes().begin());
  r.SetU32(off::kJobOptions2, devmode::bits::kEncodeOnly);
  record_.assign(r.bytes().begin(), r.bytes().end());
  bool enabled = true, checked = false;
  Run([&](CRibbonSelectDlg& d) {
    enabled = d.Item(profile_ui::kRibbonList)->isEnabled();
    checked = d.IsChecked(profile_ui::kDisablePrintingBox);
    d.EndDialog(platform::ui::kIdCancel);
  });
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(checked);
}

// An unmarked context is not valid. The observer would flag any dialog, and the call must return
// cancel with none shown.
TEST_F(RibbonDialog, WithoutAValidContextNoDialogIsShown) {
  ribbon::PageContext context;  // never marked
  ribbon::PageDescription page{&context};
  bool shown = false;
  platform::ui::SetModalObserverForTesting([&](QDialog& d) {
    shown = true;
    d.reject();
  });
  EXPECT_EQ(profile_ui::RunRibbonSelectDialog(page), platform::ui::kIdCancel);
  EXPECT_FALSE(shown);
}

// The colour at a point of one entry drawn into an image.
QColor Drawn(const QString& text, QPoint at, profile_ui::ItemState state = {}) {
  testing_support::QtApp();
  QImage image(200, 16, QImage::Format_RGB32);
  QPalette palette;
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
  QPainter painter(&image);
  profile_ui::PaintRibbonItem(painter, image.rect(), text, state, palette);
  painter.end();
  return image.pixelColor(at);
}

// Point (3, 1) lies inside the first swatch box, which starts at x 2 and y 1, but off its letter.
// Names without panel letters show the white base there, or the navy highlight when selected. Row
// 1 is scanned from x 4 for the grey overlay swatch.
TEST(RibbonItemPainter, PanelLettersGetSwatchesInTheirColours) {
  // Near the top left corner of the first swatch, off its letter.
  const QPoint first(3, 1);
  EXPECT_EQ(Drawn("K - Standard Resin", first), QColor(0, 0, 0));
  EXPECT_EQ(Drawn("BO - Dye-Sub Black/Overlay", first), QColor(0, 0, 0));
  // The second swatch starts after the first one and a gap.
  int second_x = -1;
  for (int x = 4; x < 60 && second_x < 0; ++x)
    if (Drawn("KO - Premium Resin/Overlay", {x, 1}) == QColor(128, 128, 128)) second_x = x;
  EXPECT_GT(second_x, 4) << "the overlay swatch is grey";
  EXPECT_EQ(Drawn("Colored Resin", first), QColor(Qt::white));
  EXPECT_EQ(Drawn("Metallic Resin", first), QColor(Qt::white));
  EXPECT_EQ(Drawn("Colored Resin", first, {true, true}), QColor(0, 0, 128));
}

}  // namespace
