// Cleaning and the cleaning reminder: the card counts against the bases in
// the profile, the reminder delays, the Clean Printer dialog and the prompt.
#include "toolbox/cleaning.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "common/printer/printer.h"
#include "platform/spooler/spooler.h"
#include "toolbox/resources.h"
#include "toolbox/tests/toolbox_fixture.h"
#include "toolbox/toolbox_app.h"

namespace toolbox_test {
namespace {

using toolbox::kCleanCount;
using toolbox::kCleanRemind;
using toolbox::kRemindCount;

// Built from pieces with explicit lengths so the zero bytes stay in the string. 1 + 1 + 4 + 26
// gives the 32 bytes that CleanCommand and the sent job must match.
const std::string kCleanBytes =
    std::string("\x1B", 1) + std::string(1, '\0') + "\x02TCT" + std::string(26, '\0');

// Modes 1 to 3 wait one card fewer than their labels say (9, 49, 99), and mode 4 is due at once.
// Modes 0 and 5, negative modes and huge modes never fall due.
TEST(CleaningRules, ReminderDelays) {
  const std::pair<int, std::uint32_t> cases[] = {
      {0, toolbox::kNeverDue},
      {1, 9},
      {2, 49},
      {3, 99},
      {4, 0},
      {5, toolbox::kNeverDue},
      {-1, toolbox::kNeverDue},
      {1 << 30, toolbox::kNeverDue},
  };
  for (auto [mode, delay] : cases) EXPECT_EQ(toolbox::ReminderDelay(mode), delay) << mode;
  EXPECT_EQ(toolbox::CleaningInterval(), 1000u);
}

TEST(CleaningRules, TheCommandIsThirtyTwoBytes) {
  const auto& command = toolbox::CleanCommand();
  EXPECT_EQ(std::string(command.begin(), command.end()), kCleanBytes);
}

class Cleaning : public ToolboxTest {
 protected:
  int RunFunction(const char* function) {
    CToolboxApp app;
    return app.Run({"-p" + std::string(kPrinter), std::string("-f") + function});
  }
};

TEST_F(Cleaning, CardsSinceABase) {
  struct Case {
    const char* base;   // nullptr: no entry
    const char* count;  // nullptr: "CardCount" cannot be read
    std::uint32_t cards;
    const char* base_after;
  };
  // A missing or "0" base is replaced by the current count and yields 0. Text that reads as no
  // number, like "abc", counts the whole 120 and is left as written. The last case expects the
  // largest 32-bit count.
  const Case cases[] = {
      {nullptr, "120", 0, "120"},  // the base is taken now
      {"0", "120", 0, "120"},
      {"100", "120", 20, "100"},
      {"500", "120", 380, "500"},  // a counter below the base counts the difference
      {"100", nullptr, 0, "100"},  // no count, nothing due
      {nullptr, nullptr, 0, "(absent)"},
      {"abc", "120", 120, "abc"},  // read as decimal numbers
      {"-5", "120", 125, "-5"},
      {"99999999999999999999999", "1", 0xFFFFFFFFu, "99999999999999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base ? c.base : "none") + " / " + (c.count ? c.count : "none"));
    // Cleared first, so a case without a count never sees the previous case's value.
    DeleteValue("CardCount");
    if (c.count) SetValue("CardCount", c.count);
    if (c.base) {
      SetEntry(kCleanCount, c.base);
    } else {
      RemoveEntry(kCleanCount);
    }
    // Fresh objects for each case, so the entries are read again from the store.
    CPrinter printer(kPrinter);
    toolbox::CCleaning cleaning(printer, profile());
    EXPECT_EQ(cleaning.CardsSince(kCleanCount), c.cards);
    EXPECT_EQ(Entry(kCleanCount), c.base_after);
  }
}

TEST_F(Cleaning, AReminderModeNotRecognisedIsNeverDue) {
  // 900000 cards against a reminder base of 1 exceed every delay, so only the mode decides. Just
  // "4" is due, and an unparsable or out-of-range mode never is.
  SetValue("CardCount", "900000");
  for (const char* mode : {"0", "5", "-3", "abc", "99999999999999", "4"}) {
    SetEntry(kCleanRemind, mode);
    SetEntry(kRemindCount, "1");
    CPrinter printer(kPrinter);
    toolbox::CCleaning cleaning(printer, profile());
    EXPECT_EQ(cleaning.IsReminderDue(), std::string(mode) == "4") << mode;
  }
}

// The first check of a printer takes the cleaning base and reports 0; the
// reminder base is taken only once cleaning is due.
TEST_F(Cleaning, TheFirstRunTakesTheBaseAndShowsNothing) {
  SetValue("CardCount", "5000");
  EXPECT_EQ(RunFunction("CleanPrompt"), 0);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(Entry(kCleanCount), "5000");
  EXPECT_EQ(Entry(kRemindCount), "(absent)");
  // 999 cards past the base, one short of the 1000-card interval, so still not due.
  SetValue("CardCount", "5999");
  EXPECT_EQ(RunFunction("CleanPrompt"), 0);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(Entry(kRemindCount), "(absent)");
}

// CardCount is never set here, so even with a base nothing can be counted.
TEST_F(Cleaning, UnreadableCardCountShowsNothing) {
  SetEntry(kCleanCount, "5");
  EXPECT_EQ(RunFunction("CleanPrompt"), 0);
  EXPECT_TRUE(seen.empty());
}

TEST_F(Cleaning, RemindWhenDueShowsThePromptWithCleanNowAndTheListDisabled) {
  // 1100 - 100 = 1000 cards, exactly the interval, so the prompt is due.
  SetEntry(kCleanCount, "100");
  SetValue("CardCount", "1100");
  bool clean_now = false, remind_me = true, list_enabled = true;
  std::string list_text;
  std::vector<std::pair<std::string, int>> items;
  // With no reminder mode stored, the prompt opens on Clean Now with the delay list disabled. The
  // list's item data are the modes 0 to 3.
  act = [&](QDialog& d) {
    auto& dialog = AsDialog(d);
    clean_now = dialog.IsChecked(toolbox::IDC_CLEAN_NOW);
    remind_me = dialog.IsChecked(toolbox::IDC_REMIND_ME);
    auto* list = dialog.ItemAs<QComboBox>(toolbox::IDC_REMIND_DELAY);
    list_enabled = list->isEnabled();
    list_text = list->currentText().toStdString();
    for (int i = 0; i < list->count(); ++i)
      items.emplace_back(list->itemText(i).toStdString(), list->itemData(i).toInt());
    Escape(d);
  };
  EXPECT_EQ(RunFunction("CleanPrompt"), 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].template_id, toolbox::IDD_CLEAN_PROMPT);
  EXPECT_EQ(seen[0].caption, kPrinter);
  EXPECT_TRUE(clean_now);
  EXPECT_FALSE(remind_me);
  EXPECT_FALSE(list_enabled);
  EXPECT_EQ(list_text, "In 10 Prints");
  EXPECT_EQ(items,
            (std::vector<std::pair<std::string, int>>{
                {"Never", 0}, {"In 10 Prints", 1}, {"In 50 Prints", 2}, {"In 100 Prints", 3}}));
  // Closed with Escape: nothing written beyond the base the check took.
  EXPECT_EQ(Entry(kCleanRemind), "(absent)");
  EXPECT_EQ(Entry(kRemindCount), "1100");
  EXPECT_EQ(Entry(kCleanCount), "100");
}

TEST_F(Cleaning, RemindMeLaterWaitsForTheChosenDelay) {
  SetEntry(kCleanCount, "100");
  // Mode 3 means a delay of 99 cards, which the count set below exceeds.
  SetEntry(kCleanRemind, "3");
  SetEntry(kRemindCount, "1000");
  SetValue("CardCount", "1100");  // 100 cards since the reminder base: due
  bool list_enabled_at_start = false, list_enabled_after_clean_now = true;
  act = [&](QDialog& d) {
    auto& dialog = AsDialog(d);
    auto* list = dialog.ItemAs<QComboBox>(toolbox::IDC_REMIND_DELAY);
    EXPECT_TRUE(dialog.IsChecked(toolbox::IDC_REMIND_ME));
    EXPECT_EQ(list->currentText().toStdString(), "In 100 Prints");
    list_enabled_at_start = list->isEnabled();
    // The radio buttons switch the list: Clean Now disables it and Remind Me enables it again.
    dialog.ItemAs<QRadioButton>(toolbox::IDC_CLEAN_NOW)->click();
    list_enabled_after_clean_now = list->isEnabled();
    dialog.ItemAs<QRadioButton>(toolbox::IDC_REMIND_ME)->click();
    list->setCurrentIndex(2);  // "In 50 Prints"
    Press(d, platform::ui::kIdOk);
  };
  EXPECT_EQ(RunFunction("CleanPrompt"), 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(list_enabled_at_start);
  EXPECT_FALSE(list_enabled_after_clean_now);
  // OK with Remind Me stores the chosen mode and a reminder base of "0", and sends nothing.
  EXPECT_EQ(Entry(kCleanRemind), "2");
  EXPECT_EQ(Entry(kRemindCount), "0");
  EXPECT_EQ(Entry(kCleanCount), "100");
  EXPECT_TRUE(Jobs().empty());

  // The next check takes the new base; 49 cards later the prompt is back.
  const std::pair<const char*, std::size_t> runs[] = {{"1110", 1}, {"1158", 1}, {"1159", 2}};
  act = [](QDialog& d) { Escape(d); };
  // The "0" base is replaced at 1110. 1158 is 48 cards on, one short of the 49-card delay. 1159
  // shows the prompt again, so seen grows to 2.
  for (auto [count, shown] : runs) {
    SetValue("CardCount", count);
    EXPECT_EQ(RunFunction("CleanPrompt"), 0);
    EXPECT_EQ(seen.size(), shown) << count;
  }
}

TEST_F(Cleaning, CleanNowCleansAndTakesBothBasesAgain) {
  SetEntry(kCleanCount, "100");
  SetValue("CardCount", "1100");
  // The same handler presses OK on the prompt, which opens on Clean Now, and on the Clean dialog
  // that follows.
  act = [](QDialog& d) { Press(d, platform::ui::kIdOk); };  // OK on the prompt, Clean after
  EXPECT_EQ(RunFunction("CleanPrompt"), 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].template_id, toolbox::IDD_CLEAN);
  auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].document, "Support Services");
  EXPECT_EQ(jobs[0].data_type, "RAW");
  EXPECT_EQ(jobs[0].bytes, kCleanBytes);
  // After a cleaning the mode is 4, which is due at once. Both bases are "0", which the next check
  // replaces with the count.
  EXPECT_EQ(Entry(kCleanRemind), "4");
  EXPECT_EQ(Entry(kCleanCount), "0");
  EXPECT_EQ(Entry(kRemindCount), "0");
}

TEST_F(Cleaning, CleanNowThenClosingTheCleanDialogRestartsTheInterval) {
  SetEntry(kCleanCount, "100");
  SetEntry(kCleanRemind, "1");
  SetEntry(kRemindCount, "1000");
  SetValue("CardCount", "1100");
  act = [&](QDialog& d) {
    // seen already holds the dialog being handled, so a size of 1 means the prompt, where mode 1
    // has Remind Me selected.
    if (seen.size() == 1) AsDialog(d).ItemAs<QRadioButton>(toolbox::IDC_CLEAN_NOW)->click();
    if (seen.size() == 1) {
      Press(d, platform::ui::kIdOk);
    } else {
      Escape(d);
    }
  };
  EXPECT_EQ(RunFunction("CleanPrompt"), 0);
  ASSERT_EQ(seen.size(), 2u);
  // Escape on the Clean dialog sends nothing, yet the bases and the mode are reset as after a
  // cleaning.
  EXPECT_TRUE(Jobs().empty());
  EXPECT_EQ(Entry(kCleanCount), "0");
  EXPECT_EQ(Entry(kRemindCount), "0");
  EXPECT_EQ(Entry(kCleanRemind), "4");
}

TEST_F(Cleaning, TheEnableReminderBoxFollowsTheMode) {
  // No stored mode counts as enabled; only "0" leaves the box unchecked.
  const std::pair<const char*, bool> cases[] = {{nullptr, true}, {"0", false}, {"2", true}};
  for (auto [mode, checked] : cases) {
    if (mode) {
      SetEntry(kCleanRemind, mode);
    } else {
      RemoveEntry(kCleanRemind);
    }
    // Starts opposite to the expected value, so a dialog that never appears fails the check.
    bool box = !checked;
    std::string instructions, supplies;
    act = [&](QDialog& d) {
      box = AsDialog(d).IsChecked(toolbox::IDC_ENABLE_REMINDER);
      instructions = AsDialog(d).ItemText(toolbox::IDC_INSTRUCTIONS);
      supplies = AsDialog(d).ItemText(toolbox::IDC_SUPPLIES);
      Escape(d);
    };
    EXPECT_EQ(RunFunction("Clean"), 0);
    EXPECT_EQ(box, checked) << (mode ? mode : "none");
    EXPECT_EQ(instructions.rfind("Instructions:\n\nRemove all cards from Card Hopper.", 0), 0u);
    EXPECT_FALSE(supplies.empty());
  }
  EXPECT_TRUE(Jobs().empty());
  EXPECT_EQ(Entry(kCleanCount), "(absent)");  // closing writes nothing
}

TEST_F(Cleaning, UncheckingEnableReminderSilencesThePrompt) {
  SetValue("CardCount", "2000");
  act = [](QDialog& d) {
    // Unchecked and confirmed: mode "0" is stored and the cleaning is still sent.
    AsDialog(d).SetCheck(toolbox::IDC_ENABLE_REMINDER, false);
    Press(d, platform::ui::kIdOk);
  };
  EXPECT_EQ(RunFunction("Clean"), 0);
  EXPECT_EQ(Entry(kCleanRemind), "0");
  EXPECT_EQ(Jobs().size(), 1u);
  seen.clear();
  // Even 9000 cards never bring the prompt back while the mode is 0.
  for (const char* count : {"2000", "5000", "9000"}) {
    SetValue("CardCount", count);
    EXPECT_EQ(RunFunction("CleanPrompt"), 0);
  }
  EXPECT_TRUE(seen.empty());
}

TEST_F(Cleaning, AFailedSendShowsTheAttentionText) {
  std::string text;
  act = [&](QDialog& d) {
    if (AsDialog(d).Template().id == toolbox::IDD_ATTENTION)
      text = AsDialog(d).ItemText(toolbox::IDC_ATTENTION_TEXT);
    Press(d, platform::ui::kIdOk);
  };
  CToolboxApp app;
  // No such printer exists, so OK on the Clean dialog makes the send fail. A second dialog
  // follows, the attention box captioned Toolbox.
  EXPECT_EQ(app.Run({"-pNo Such Printer", "-fClean"}), 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].template_id, toolbox::IDD_ATTENTION);
  EXPECT_EQ(seen[1].caption, "Toolbox");
  EXPECT_EQ(text, toolbox::LoadString(toolbox::IDS_CANNOT_COMMUNICATE));
  // The entries were written before the send failed.
  EXPECT_EQ(Entry(kCleanRemind, "No Such Printer"), "4");
}

// From the prompt a failed send shows nothing more and restarts the interval.
TEST_F(Cleaning, AFailedSendFromThePromptShowsNoMessage) {
  const std::string odd = "Gone Printer";
  AddPrinter(odd);
  SetValue("CardCount", "1500", odd);
  SetEntry(kCleanCount, "100", odd);
  HANDLE h = nullptr;
  // Full access is what lets the test delete the printer through the spooler.
  PRINTER_DEFAULTSA full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  act = [&](QDialog& d) {
    if (seen.size() == 1) {
      // The printer goes away while the user reads the prompt.
      ASSERT_TRUE(OpenPrinterA(odd.c_str(), &h, &full));
      ASSERT_TRUE(DeletePrinter(h));
      ClosePrinter(h);
    }
    // OK on the prompt, then OK on the Clean dialog. The failed send adds no third dialog.
    Press(d, platform::ui::kIdOk);
  };
  CToolboxApp app;
  EXPECT_EQ(app.Run({"-p" + odd, "-fCleanPrompt"}), 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].template_id, toolbox::IDD_CLEAN);
  // The bases and the mode are reset just as after a successful cleaning.
  EXPECT_EQ(Entry(kCleanCount, odd), "0");
  EXPECT_EQ(Entry(kRemindCount, odd), "0");
  EXPECT_EQ(Entry(kCleanRemind, odd), "4");
}

}  // namespace
}  // namespace toolbox_test
