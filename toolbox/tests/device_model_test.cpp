// The toolbox against the real store, spooler, language monitor and device
// model: cleaning after the jobs already queued, the low-ribbon notice
// falling due as cards are printed, and calibration changes the printer
// keeps and the next job's line shift follows.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>
#include <cstdlib>
#include <map>

#include "e2e/card_job_fixture.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "testing/qt_app.h"
#include "toolbox/resources.h"
#include "toolbox/settings_dlg.h"
#include "toolbox/toolbox_app.h"
#include "toolbox/toolbox_profile.h"

namespace e2e {
namespace {

// Runs the toolbox in-process against the device model. Each modal dialog's template id is
// recorded in seen_, and act_ handles the dialog.
class ToolboxOnTheDeviceModel : public CardJobTest {
 protected:
  void SetUp() override {
    CardJobTest::SetUp();
    testing_support::QtApp();
    platform::ui::SetModalObserverForTesting([this](QDialog& dialog) {
      auto* d = dynamic_cast<platform::ui::Dialog*>(&dialog);
      // Dialogs that are not platform Dialogs are recorded as 0 and are still handed to act_.
      seen_.push_back(d ? d->Template().id : 0);
      act_(dialog);
    });
  }
  void TearDown() override {
    // Cleared before the base teardown, since the observer captures this fixture and would
    // otherwise outlive it.
    platform::ui::SetModalObserverForTesting(nullptr);
    CardJobTest::TearDown();
  }

  // Prints the fixture's card to the end. The programs the document start
  // launches find no display and end at once, so the toolbox under test is
  // the only one at work.
  nlohmann::json PrintCard() {
    std::map<std::string, std::string> saved;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
      if (const char* v = std::getenv(name)) saved[name] = v;
      ::unsetenv(name);
    }
    ChildProcess print = StartPrint();
    // Restored only after the print has started, so the child inherits the emptied environment
    // while this process keeps its own display settings.
    for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
    EXPECT_TRUE(WaitQueued(1)) << print.Log();
    ChildProcess worker = StartWorker();
    EXPECT_EQ(worker.Wait(kJobMs), 0) << worker.Log();
    // The print process is waited for only after the worker has finished the queue.
    print.Wait(30000);
    return sim_->LastCard();
  }
  int RunToolbox(const std::string& function) {
    CToolboxApp app;
    return app.Run({"-p" + std::string(kPrinter), "-f" + function});
  }
  // Reads the model's setting array. The tests below pair index 3 with Print Left of Form, 12 with
  // Ribbon Tension and 16 with LCD Contrast.
  int Setting(int index) { return sim_->State()["settings"][index].get<int>(); }

  // By default every dialog is rejected, so an unexpected one never blocks the test.
  std::function<void(QDialog&)> act_ = [](QDialog& d) { d.reject(); };
  std::vector<int> seen_;
};

// A reference dynamic_cast: anything that is not a platform Dialog throws std::bad_cast.
platform::ui::Dialog& AsDialog(QDialog& d) { return dynamic_cast<platform::ui::Dialog&>(d); }

TEST_F(ToolboxOnTheDeviceModel, TheCleaningRunsAfterTheJobsAlreadyQueued) {
  // The print's launched programs must find no display. The toolbox then gets the offscreen
  // platform so its dialog can still be created.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) ::unsetenv(name);
  ChildProcess first = StartPrint();
  ASSERT_TRUE(WaitQueued(1)) << first.Log();
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  act_ = [](QDialog& d) { AsDialog(d).ItemAs<QAbstractButton>(platform::ui::kIdOk)->click(); };
  EXPECT_EQ(RunToolbox("Clean"), 0);
  ASSERT_EQ(seen_, std::vector<int>{toolbox::IDD_CLEAN});
  // The cleaning is the second job, behind the card, and nothing runs until the worker starts.
  ASSERT_TRUE(WaitQueued(2));
  EXPECT_EQ(sim_->State()["cleanings"], 0);
  ChildProcess worker = StartWorker();
  EXPECT_EQ(worker.Wait(kJobMs), 0) << worker.Log();
  const nlohmann::json state = sim_->State();
  EXPECT_EQ(state["cleanings"], 1);
  EXPECT_EQ(state["last_cleaning_at_card"], 1);  // after the card queued before it
  EXPECT_EQ(state["card_count"], 1);
  EXPECT_EQ(Queue().jobs, 0);
  first.Wait(30000);
}

TEST_F(ToolboxOnTheDeviceModel, PrintingCardsMakesTheLowRibbonNoticeDueAtTenPercent) {
  // 101 panels give the 11 % seen first. The notice needs 10 % or less in the stored value.
  ASSERT_TRUE(sim_->Set("ribbon-panels=101 oemSupplies=1"));
  EXPECT_EQ(RunToolbox("LowRibbon"), 0);
  EXPECT_TRUE(seen_.empty());  // 11 %
  PrintCard();                 // stores 11 % at its start, prints at least one panel
  EXPECT_LE(sim_->State()["ribbon_percent"].get<int>(), 10);
  EXPECT_EQ(RunToolbox("LowRibbon"), 0);
  EXPECT_TRUE(seen_.empty()) << "the stored value is the one of the document's start";
  PrintCard();  // its start stores 10 %
  EXPECT_NE(Stored("RibbonInfo").find(";OEMPartNumber=TV-800017-01;"), std::string::npos)
      << Stored("RibbonInfo");
  EXPECT_EQ(RunToolbox("LowRibbon"), 0);
  EXPECT_EQ(seen_, std::vector<int>{toolbox::IDD_LOW_RIBBON});
  EXPECT_EQ(RunToolbox("LowRibbon"), 0);
  EXPECT_EQ(seen_.size(), 1u) << "announced once";
}

// `orvane clean`, `orvane calibration` and `orvane status` through the same
// classes as the dialogs.
class OrvaneCommand : public ToolboxOnTheDeviceModel {
 protected:
  // Runs `orvane ARGS...` to its end; the exit code, with its output in out.
  int Orvane(const std::vector<std::string>& args, std::string* out = nullptr) {
    // Each run logs to its own numbered file, so earlier output is kept.
    ChildProcess child(testing_support::BuildDir() + "/bin/orvane", args,
                       Path("orvane" + std::to_string(++runs_) + ".log"));
    int code = child.Wait(60000);
    if (out) *out = child.Log();
    return code;
  }
  int runs_ = 0;
};

TEST_F(OrvaneCommand, CleanIsCountedAfterTheJobsAlreadyQueued) {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) ::unsetenv(name);
  ChildProcess first = StartPrint();
  ASSERT_TRUE(WaitQueued(1)) << first.Log();
  std::string out;
  EXPECT_EQ(Orvane({"clean", "--printer", kPrinter}, &out), 0) << out;
  EXPECT_NE(out.find("Cleaning queued for \"Orvane\""), std::string::npos) << out;
  ASSERT_TRUE(WaitQueued(2));
  ChildProcess worker = StartWorker();
  EXPECT_EQ(worker.Wait(kJobMs), 0) << worker.Log();
  EXPECT_EQ(sim_->State()["cleanings"], 1);
  EXPECT_EQ(sim_->State()["last_cleaning_at_card"], 1);
  // An unknown printer makes clean exit with 1.
  EXPECT_EQ(Orvane({"clean", "--printer", "Nobody"}, &out), 1);
  first.Wait(30000);
}

TEST_F(OrvaneCommand, CalibrationListsChangesAndRestores) {
  std::string out;
  // The listing shows name, default, current value and range, and leaves hidden settings out.
  ASSERT_EQ(Orvane({"calibration"}, &out), 0) << out;
  EXPECT_NE(out.find("  Print Left of Form          0       0       -17 to 17"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("Mag End of Form"), std::string::npos) << "a hidden setting was listed";
  // Out of range, trailing text, a hidden name and a missing '=' are each refused with exit code
  // 1. The dialog, by contrast, takes "5x" as typed.
  const std::pair<std::vector<std::string>, int> refused[] = {
      {{"calibration", "--set", "Print Left of Form=18"}, 1},
      {{"calibration", "--set", "Print Left of Form=5x"}, 1},
      {{"calibration", "--set", "Mag End of Form=1"}, 1},  // hidden: not offered
      {{"calibration", "--set", "Print Left of Form"}, 1},
  };
  for (const auto& [args, code] : refused) EXPECT_EQ(Orvane(args, &out), code) << out;
  // None of the refused runs reached the printer.
  EXPECT_EQ(sim_->State()["settings"][3], 0);

  EXPECT_EQ(
      Orvane({"calibration", "--set", "Print Left of Form=-17", "--set", "LCD Contrast=9"}, &out),
      0)
      << out;
  EXPECT_NE(out.find("Changed 2 settings"), std::string::npos) << out;
  EXPECT_EQ(Setting(3), -17);
  EXPECT_EQ(Setting(16), 9);
  ASSERT_EQ(Orvane({"calibration"}, &out), 0);
  // A leading * marks a setting whose current value differs from its default.
  EXPECT_NE(out.find("* Print Left of Form          0       -17"), std::string::npos) << out;

  // Not confirmed (no answer on the input): nothing changes.
  EXPECT_EQ(Orvane({"calibration", "--restore-defaults"}, &out), 0) << out;
  EXPECT_EQ(Setting(3), -17);
  // With --yes the defaults are written: 0 for Print Left of Form and 20 for LCD Contrast.
  EXPECT_EQ(Orvane({"calibration", "--restore-defaults", "--yes"}, &out), 0) << out;
  EXPECT_EQ(Setting(3), 0);
  EXPECT_EQ(Setting(16), 20);
}

// The settings are the printer's own answer: while a queued job has the
// port the command says so rather than blaming the printer.
TEST_F(OrvaneCommand, CalibrationSaysWhichJobHasThePort) {
  // A queued job with no worker running holds the port. Reading therefore fails with exit 1, and
  // the message names the job.
  ChildProcess print = StartPrint();
  ASSERT_TRUE(WaitQueued(1)) << print.Log();
  std::string out;
  EXPECT_EQ(Orvane({"calibration", "--printer", kPrinter}, &out), 1) << out;
  EXPECT_NE(out.find("orvane calibration: cannot read the settings from \"Orvane\": job 1 is "
                     "waiting to print and has the port first; try again when it is done"),
            std::string::npos)
      << out;
  ChildProcess worker = StartWorker();
  EXPECT_EQ(worker.Wait(kJobMs), 0) << worker.Log();
  EXPECT_EQ(Orvane({"calibration", "--printer", kPrinter}, &out), 0) << out;
  print.Wait(30000);
}

TEST_F(OrvaneCommand, StatusShowsTheRibbonAndTheCleaningDue) {
  ASSERT_TRUE(sim_->Set("ribbon=37"));
  std::string out;
  ASSERT_EQ(Orvane({"status"}, &out), 0) << out;
  EXPECT_NE(out.find("  Ribbon left: 37 %"), std::string::npos) << out;
  EXPECT_NE(out.find("  Cleaning: not counted yet"), std::string::npos) << out;
  toolbox::ToolboxProfile profile;
  // A cleaning base of 5 while the model has printed no card.
  ASSERT_TRUE(profile.WriteString(kPrinter, "CleanCount", "5"));
  ASSERT_EQ(Orvane({"status", "--json"}, &out), 0) << out;
  const auto j = nlohmann::json::parse(out.substr(out.find('{')));
  EXPECT_EQ(j["RibbonPercent"], 37);
  EXPECT_EQ(j["Cleaning"]["cards_since"], 5);  // the model has printed no card
  EXPECT_EQ(j["Cleaning"]["due"], false);
  EXPECT_EQ(j["Cleaning"]["reminder"], "when due");
  ASSERT_EQ(Orvane({"status"}, &out), 0) << out;
  // 5 cards counted against the 1000-card interval leave 995.
  EXPECT_NE(out.find("  Cleaning: due in 995 cards; reminder when due"), std::string::npos) << out;
}

// Opens the calibration dialog directly in-process so tests can drive its list and buttons.
class CalibrationOnTheDeviceModel : public ToolboxOnTheDeviceModel {
 protected:
  // Opens the editor; `edit` acts on it and must end it. Returns its result.
  int Edit(std::function<void(CSettingsDlg&)> edit) {
    // Only the settings dialog goes to edit; any other modal dialog is rejected, unless edit
    // installs its own handler.
    act_ = [&](QDialog& d) {
      if (auto* editor = dynamic_cast<CSettingsDlg*>(&d)) {
        edit(*editor);
      } else {
        d.reject();
      }
    };
    CSettingsDlg dialog(kPrinter);
    // DoModal returns the button that ended the dialog, such as kIdOk after Apply or kIdCancel.
    return dialog.DoModal();
  }
  // Types into the row's editor as the user would, and leaves it.
  static void Type(CSettingsDlg& d, int row, const std::string& text) {
    // Calls the list's begin and end directly rather than through posted messages, so the value is
    // taken before Type returns.
    d.list().BeginEdit(row);
    // An ASSERT in a void helper only returns from Type; the caller goes on.
    ASSERT_NE(d.list().Editor(), nullptr);
    d.list().Editor()->setText(QString::fromStdString(text));
    d.list().EndEdit(row);
  }
  static int Row(CSettingsDlg& d, const std::string& name) {
    // Linear search on the Setting column's text; -1 when no row has that name.
    for (int row = 0; row < d.list().RowCount(); ++row) {
      if (d.list().view()->topLevelItem(row)->text(0).toStdString() == name) return row;
    }
    return -1;
  }
  static void Press(CSettingsDlg& d, int id) { d.ItemAs<QAbstractButton>(id)->click(); }
};

TEST_F(CalibrationOnTheDeviceModel, ListsTheShownSettingsAndCloseWritesNothing) {
  std::vector<std::string> names, headings;
  bool apply_enabled = true;
  std::string caption;
  EXPECT_EQ(Edit([&](CSettingsDlg& d) {
              for (int row = 0; row < d.list().RowCount(); ++row)
                names.push_back(d.list().view()->topLevelItem(row)->text(0).toStdString());
              for (int c = 0; c < 3; ++c)
                headings.push_back(d.list().view()->headerItem()->text(c).toStdString());
              // Apply starts disabled until some value changes.
              apply_enabled = d.Item(toolbox::IDC_APPLY)->isEnabled();
              caption = d.windowTitle().toStdString();
              Press(d, platform::ui::kIdCancel);
            }),
            platform::ui::kIdCancel);
  EXPECT_EQ(caption, "Orvane - Calibration Utility");
  EXPECT_EQ(headings, (std::vector<std::string>{"Setting", "Default", "Current"}));
  EXPECT_FALSE(apply_enabled);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "Image Darkness", "Print Top of Form", "Print End of Form",
                       "Print Left of Form", "Mag Hi-Co Voltage Offset", "Mag Lo-Co Voltage Offset",
                       "Mag Top of Form", "Ribbon Tension", "LCD Contrast", "Resin Heat Adjust",
                       "Flipper Home Offset", "Flipper Center Offset", "Flipper Smart Angle Offset",
                       "Flipper Prox Offset", "Flipper Prox Angle Offset"}));
  // An empty stored CurrentSettings shows nothing was written.
  EXPECT_EQ(Stored("CurrentSettings"), "");
}

TEST_F(CalibrationOnTheDeviceModel, TypingBackStillEnablesApplyAndWritesNothing) {
  bool enabled = false;
  int result = Edit([&](CSettingsDlg& d) {
    const int row = Row(d, "Ribbon Tension");
    // 11 and then 10 put the text back where it was, yet each change has already enabled Apply.
    d.list().BeginEdit(row);
    d.list().Editor()->setText("11");
    d.list().Editor()->setText("10");
    d.list().EndEdit(row);
    enabled = d.Item(toolbox::IDC_APPLY)->isEnabled();
    Press(d, toolbox::IDC_APPLY);
  });
  EXPECT_TRUE(enabled);
  // Apply ends the dialog with OK even when no value differs, and then writes nothing.
  EXPECT_EQ(result, platform::ui::kIdOk);
  EXPECT_EQ(Stored("CurrentSettings"), "");
}

TEST_F(CalibrationOnTheDeviceModel, BoundsAreInclusiveAndOthersAreRefusedWithAMessage) {
  struct Case {
    const char* typed;
    const char* current;  // what the row shows afterwards
    bool message;
  };
  const Case
      cases[] =
          {
              {"17", "17", false},  {"-17", "-17", false}, {"18", "-17", true},
              {"-18", "-17", true}, {"abc", "-17", false}, {"  ", "-17", false},
              {"5x", "5x", false},  // a number in range followed by other text is taken as typed
          };
  std::vector<std::string> messages;
  std::vector<std::string> shown;
  Edit([&](CSettingsDlg& d) {
    // Replaces the handler for the message boxes raised while editing. qt_msgbox_label is the
    // object name of a QMessageBox's text label.
    act_ = [&](QDialog& box) {
      messages.push_back(box.findChild<QLabel*>("qt_msgbox_label")->text().toStdString());
      box.reject();
    };
    const int row = Row(d, "Print Left of Form");
    for (const Case& c : cases) {
      // Each case checks whether it added a message, not the running total.
      std::size_t before = messages.size();
      Type(d, row, c.typed);
      shown.push_back(d.list().CurrentText(row));
      EXPECT_EQ(messages.size() > before, c.message) << c.typed;
    }
    Press(d, platform::ui::kIdCancel);
  });
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(shown[i], cases[i].current);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0],
            "The value you have entered is outside the valid range. Value must be less than 17 "
            "and greater than -17.");
}

TEST_F(CalibrationOnTheDeviceModel, ChangesAreWrittenLastFirstAndThePrinterKeepsThem) {
  std::string written;
  EXPECT_EQ(Edit([&](CSettingsDlg& d) {
              // 12abc is kept and written exactly as typed.
              Type(d, Row(d, "Image Darkness"), "12abc");
              Type(d, Row(d, "Ribbon Tension"), "4");
              Type(d, Row(d, "Flipper Home Offset"), "-5");
              Press(d, toolbox::IDC_APPLY);
              written = d.settings().LastWritten();
            }),
            platform::ui::kIdOk);
  // Rows are written in reverse list order. Each is the name, the value, the row's range and one
  // further field.
  EXPECT_EQ(written,
            "Flipper Home Offset=-5,-5,5,1;Ribbon Tension=4,-128,127,1;"
            "Image Darkness=12abc,-128,127,1;");
  // Setting 12 holds Ribbon Tension; the flipper offsets live in their own array.
  EXPECT_EQ(Setting(12), 4);
  EXPECT_EQ(sim_->State()["flipper_settings"][0], -5);
}

TEST_F(CalibrationOnTheDeviceModel, RestoreDefaultsThenCloseWritesNothing) {
  // Print Left of Form starts at 6 and LCD Contrast at -3, both away from their defaults.
  ASSERT_TRUE(sim_->Set("setting=3,6 setting=16,-3"));
  std::vector<std::string> before, after;
  bool enabled = false;
  Edit([&](CSettingsDlg& d) {
    // Confirms the restore-defaults question with OK.
    act_ = [](QDialog& ask) {
      AsDialog(ask).ItemAs<QAbstractButton>(platform::ui::kIdOk)->click();
    };
    for (int row = 0; row < d.list().RowCount(); ++row) before.push_back(d.list().CurrentText(row));
    Press(d, toolbox::IDC_RESTORE_DEFAULTS);
    for (int row = 0; row < d.list().RowCount(); ++row) after.push_back(d.list().CurrentText(row));
    enabled = d.Item(toolbox::IDC_APPLY)->isEnabled();
    Press(d, platform::ui::kIdCancel);
  });
  EXPECT_EQ(before[3], "6");
  // Rows 3 and 8 are Print Left of Form and LCD Contrast, now showing their defaults 0 and 20.
  EXPECT_EQ(after[3], "0");
  EXPECT_EQ(after[8], "20");
  EXPECT_TRUE(enabled);
  EXPECT_EQ(seen_, (std::vector<int>{toolbox::IDD_SETTINGS, toolbox::IDD_RESTORE_DEFAULTS}));
  // Restoring only fills the list, so Cancel leaves the printer at 6 and -3.
  EXPECT_EQ(Stored("CurrentSettings"), "");
  EXPECT_EQ(Setting(3), 6);
  EXPECT_EQ(Setting(16), -3);
}

// The editor as the user meets it: a click on a row opens it over the
// Current cell, the up-down control steps within the range, every change
// enables Apply, and scrolling the list ends the editing.
TEST_F(CalibrationOnTheDeviceModel, AClickOpensTheEditorAndAScrollEndsIt) {
  bool opened = false, apply_after_step = false, closed_by_scroll = false;
  int max_length = 0;
  std::vector<std::string> steps;
  std::string current;
  Edit([&](CSettingsDlg& d) {
    QApplication::setActiveWindow(&d);
    const int row = Row(d, "Print Left of Form");
    QTreeWidgetItem* item = d.list().view()->topLevelItem(row);
    // The click posts the begin-editing message, so the editor exists only after the events are
    // processed.
    emit d.list().view()->itemClicked(item, 0);
    QApplication::processEvents();  // the posted begin-editing message
    CSettingEdit* editor = d.list().Editor();
    opened = editor != nullptr && editor->isVisible();
    if (!opened) return static_cast<QDialog&>(d).reject();
    max_length = editor->maxLength();
    // From 15, one step gives 16, and two more stop at the maximum 17.
    editor->setText("15");
    editor->Step(1);
    steps.push_back(editor->text().toStdString());
    editor->Step(1);
    editor->Step(1);
    steps.push_back(editor->text().toStdString());  // stays at the maximum
    apply_after_step = d.Item(toolbox::IDC_APPLY)->isEnabled();
    // A scroll takes the focus from the editor, which then ends through the posted end-editing
    // message. Several passes let both the focus loss and the posted message run.
    d.list().view()->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    closed_by_scroll = d.list().Editor() == nullptr;
    current = d.list().CurrentText(row);
    static_cast<QDialog&>(d).reject();
  });
  ASSERT_TRUE(opened);
  EXPECT_EQ(max_length, 17);  // as many characters as the maximum value
  EXPECT_EQ(steps, (std::vector<std::string>{"16", "17"}));
  EXPECT_TRUE(apply_after_step);
  EXPECT_TRUE(closed_by_scroll);
  // The value in the editor at the time of the scroll is taken into the row.
  EXPECT_EQ(current, "17");
}

TEST_F(CalibrationOnTheDeviceModel, TheNextJobsLineShiftFollowsPrintLeftOfForm) {
  const nlohmann::json before = PrintCard();
  ASSERT_FALSE(before.empty());
  // The default handler rejects the dialog, so nothing is written.
  EXPECT_EQ(RunToolbox("CalibrateSettings"), 0);  // closed: nothing changes
  EXPECT_EQ(Edit([&](CSettingsDlg& d) {
              Type(d, Row(d, "Print Left of Form"), "5");
              Press(d, toolbox::IDC_APPLY);
            }),
            platform::ui::kIdOk);
  EXPECT_EQ(Setting(3), 5);
  const nlohmann::json shifted = PrintCard();
  ASSERT_FALSE(shifted.empty());
  // The first panel's first_dot: a Print Left of Form of 5 moves it by 5.
  const int a = before["panels"][0]["first_dot"], b = shifted["panels"][0]["first_dot"];
  ASSERT_GE(a, 0);
  EXPECT_EQ(b - a, 5) << before["panels"].dump() << shifted["panels"].dump();
}

TEST_F(CalibrationOnTheDeviceModel, AnUnreachablePrinterShowsTheAttentionText) {
  // The model gives no answer, so reading the settings fails before the settings dialog opens.
  ASSERT_TRUE(sim_->Set("answer=none"));
  std::string text;
  act_ = [&](QDialog& d) {
    text = AsDialog(d).ItemText(toolbox::IDC_ATTENTION_TEXT);
    d.reject();
  };
  // The toolbox still exits with 0, and only the attention dialog is shown.
  EXPECT_EQ(RunToolbox("CalibrateSettings"), 0);
  EXPECT_EQ(seen_, std::vector<int>{toolbox::IDD_ATTENTION});
  EXPECT_EQ(text, toolbox::LoadString(toolbox::IDS_CANNOT_READ_SETTINGS));
}

}  // namespace
}  // namespace e2e
