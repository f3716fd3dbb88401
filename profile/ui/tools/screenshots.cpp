// Renders the ribbon dialog on Qt's offscreen platform into PNG files, for
// the README and for checking that no text is cut:
//   OvqNTu-screenshots OUT_DIR
// The dialog runs on the model's default settings record; nothing is stored.
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QPixmap>
#include <cstdio>
#include <string>

#include "common/devmode/settings_merge.h"
#include "common/devmode/settings_record.h"
#include "profile/ribbon/page_context.h"
#include "profile/ribbon/page_fields.h"
#include "profile/ui/ribbon_item_painter.h"
#include "profile/ui/ribbon_select_dlg.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: OvqNTu-screenshots OUT_DIR\n");
    return 2;
  }
  const std::string out = argv[1];
  QApplication app(argc, argv);

  devmode::SettingsRecord record(devmode::Form::Narrow);
  if (!devmode::BuildDefaultSettings(devmode::FormResolver{}, record, u"Orvane")) return 1;
  ribbon::PageContext context;
  context.Mark();
  context.printer_name = "Orvane";
  context.record_size = record.size();
  std::copy(record.bytes().begin(), record.bytes().end(), context.record.begin());
  ribbon::PageFields(context.Record()).SetRibbonCode(308);
  ribbon::PageDescription page{&context};

  bool ok = true;
  profile_ui::CRibbonSelectDlg dialog(page);
  QObject::connect(&dialog, &QDialog::finished, [] {});
  QMetaObject::invokeMethod(
      &dialog,
      [&] {
        ok = dialog.grab().save(QString::fromStdString(out + "/profile-ribbon-select.png")) && ok;
        // The drop-down's entries as the open list draws them.
        auto* list = dialog.ItemAs<QComboBox>(profile_ui::kRibbonList);
        QListView view;
        view.setFont(dialog.font());
        view.setModel(list->model());
        view.setItemDelegate(new profile_ui::RibbonItemDelegate(&view));
        view.setCurrentIndex(list->model()->index(list->currentIndex(), 0));
        view.resize(list->width(), view.sizeHintForRow(0) * list->count() + 4);
        ok = view.grab().save(QString::fromStdString(out + "/profile-ribbon-list.png")) && ok;
        dialog.EndDialog(platform::ui::kIdCancel);
      },
      Qt::QueuedConnection);
  dialog.DoModal();
  if (!ok) std::fprintf(stderr, "OvqNTu-screenshots: cannot write to %s\n", out.c_str());
  return ok ? 0 : 1;
}
