// The settings texts: entries, names and fields read the way the editor
// reads them, what Parse keeps, and what Apply writes back.
#include "toolbox/printer_settings.h"

#include <string>

#include "toolbox/resources.h"
#include "toolbox/settings_dlg.h"
#include "toolbox/tests/toolbox_fixture.h"

namespace toolbox_test {
namespace {

TEST(SettingsText, Entries) {
  CPrinterSettings s("");
  // Entries split at semicolons: the empty text between ";;" is entry 2, and "tail", with no
  // semicolon after it, is not an entry, so 4 and 99 both fail.
  const std::string text = "A=1,2,3,4;B=5;;C=6,7,8,9;tail";
  const std::pair<int, const char*> cases[] = {{0, "A=1,2,3,4"}, {1, "B=5"},   {2, ""},
                                               {3, "C=6,7,8,9"}, {4, nullptr}, {99, nullptr}};
  for (auto [n, want] : cases) {
    // The sentinel is compared only when an entry is returned.
    std::string entry = "untouched";
    EXPECT_EQ(s.GetEntry(text, n, &entry), want != nullptr) << n;
    if (want) {
      EXPECT_EQ(entry, want) << n;
    }
  }
}

TEST(SettingsText, NamesAndFields) {
  CPrinterSettings s("");
  struct Case {
    const char* entry;
    int k;
    bool found;
    int value;
  };
  // Field k counts the comma-separated numbers after the first equals sign from 0, and a missing
  // field fails; values read like atoi but clamp, so twenty nines give INT_MAX.
  const Case cases[] = {
      {"Image Darkness=-5,-128,127,1", 0, true, -5},
      {"Image Darkness=-5,-128,127,1", 1, true, -128},
      {"Image Darkness=-5,-128,127,1", 3, true, 1},
      {"Image Darkness=-5,-128,127,1", 4, false, 0},
      {"X=12abc,1", 0, true, 12},  // atoi
      {"X=abc,1", 0, true, 0},
      {"X=,,,", 3, true, 0},
      {"X=99999999999999999999,0", 0, true, 2147483647},
      {"X=-99999999999999999999,0", 0, true, -2147483647 - 1},
      {"no equals,1,2,3", 0, false, 0},
      {"A=1=2,3", 1, true, 3},  // only the first "=" counts
  };
  for (const Case& c : cases) {
    int value = 777;
    EXPECT_EQ(s.GetField(c.entry, c.k, &value), c.found) << c.entry << " " << c.k;
    if (c.found) {
      EXPECT_EQ(value, c.value) << c.entry << " " << c.k;
    }
  }
  std::string name, text;
  EXPECT_TRUE(s.GetName("Ribbon Tension=4,-128,127,1", &name));
  EXPECT_EQ(name, "Ribbon Tension");
  EXPECT_FALSE(s.GetName("Ribbon Tension", &name));
  // The value text is re-formatted, so "+007" comes back as "7".
  EXPECT_TRUE(s.GetValueText("X=+007,1", &text));
  EXPECT_EQ(text, "7");  // normalised
}

TEST(SettingsText, ParseKeepsWholeEntriesWithTheirIndex) {
  struct Case {
    std::string text;
    std::vector<std::pair<int, std::string>> kept;  // index, name
  };
  // Parse keeps an entry only when a semicolon ends it, it has an equals sign and four fields;
  // index is its position in the whole text, dropped entries included, so C keeps index 2.
  const Case cases[] = {
      {"A=1,2,3,4;B=5;C=1,2,3,0;", {{0, "A"}, {2, "C"}}},
      {"A=1,2,3,4;B=1,2,3,4", {{0, "A"}}},  // no semicolon after the last
      {"no equals;=1,2,3,4;", {{1, ""}}},
      {"", {}},
      {";;;", {}},
  };
  for (const Case& c : cases) {
    CPrinterSettings s("");
    EXPECT_TRUE(s.Parse(c.text));
    std::vector<std::pair<int, std::string>> kept;
    for (const auto& setting : s.Settings()) kept.emplace_back(setting->index, setting->name);
    EXPECT_EQ(kept, c.kept) << c.text;
  }
  std::string many;
  // 3000 entries all survive in order; the last has index 2999 and its second field, -5, as its
  // minimum.
  for (int i = 0; i < 3000; ++i) many += "S" + std::to_string(i) + "=1,-5,5,1;";
  CPrinterSettings s("");
  EXPECT_TRUE(s.Parse(many));
  ASSERT_EQ(s.Settings().size(), 3000u);
  EXPECT_EQ(s.Settings().back()->index, 2999);
  EXPECT_EQ(s.Settings().back()->minimum, -5);
}

TEST(SettingsHelp, TheTopicOfTheDriversHelpFile) {
  // Only a lower-case ".hlp" is swapped for ".chm"; the topic path is appended in every case.
  const std::pair<const char*, const char*> cases[] = {
      {"/d/orvane.hlp", "/d/orvane.chm::/Using_The_Card_Printer/Settings.htm"},
      {"/d/ORVANE.HLP", "/d/ORVANE.HLP::/Using_The_Card_Printer/Settings.htm"},  // lower case only
      {"/d/orvane.html", "/d/orvane.html::/Using_The_Card_Printer/Settings.htm"},
  };
  for (auto [file, parameters] : cases) EXPECT_EQ(CSettingsDlg::HelpParameters(file), parameters);
}

TEST(SettingsEditor, AnUnreadablePrinterEndsTheEditorUnseen) {
  testing_support::QtApp();
  testing_support::TempHome home;
  CSettingsDlg dialog("No Such Printer");
  // A printer that cannot be read ends DoModal with kResultNoPrinter before the dialog is ever
  // shown.
  EXPECT_EQ(dialog.DoModal(), toolbox::kResultNoPrinter);
  EXPECT_FALSE(dialog.isVisible());
}

class SettingsApply : public ToolboxTest {
 protected:
  // Settings as Load leaves them: parsed, the shown ones listed with their
  // loaded values.
  void Listed(CPrinterSettings& s, SettingsTable& table, const std::string& text) {
    // Each setting's loaded value is its value text, and only settings whose shown field, the
    // fourth in text_, is 1 or more get a row, with that value as both loaded and current text.
    ASSERT_TRUE(s.Parse(text));
    for (const auto& setting : s.Settings()) {
      std::string entry, value;
      ASSERT_TRUE(s.GetEntry(text, setting->index, &entry));
      ASSERT_TRUE(s.GetValueText(entry, &value));
      setting->loaded_value = value;
      if (setting->shown >= 1) table.AppendRow(setting->name, value, value, setting.get());
    }
  }
  std::string StoredSettings() {
    std::string bytes;
    CPrinter printer(kPrinter);
    // A null result means CurrentSettings was never written, reported as "(none)".
    const char* text = printer.PrinterDataGet("CurrentSettings", false);
    return text ? text : "(none)";
  }
  const std::string text_ =
      "Image Darkness=0,-128,127,1;Mag End of Form=0,-128,127,0;Print Left of Form=0,-17,17,1;"
      "Ribbon Tension=10,-128,127,1;";
};

TEST_F(SettingsApply, ChangedSettingsAreWrittenLastFirstAndHiddenOnesNever) {
  CPrinterSettings s(kPrinter);
  SettingsTable table;
  // Rows are Image Darkness, Print Left of Form and Ribbon Tension; Mag End of Form has a shown
  // field of 0 and gets no row, so row 1 is Print Left of Form.
  Listed(s, table, text_);
  ASSERT_EQ(table.RowCount(), 3);  // the hidden one is not listed
  table.SetCurrentText(0, "3");
  table.SetCurrentText(1, "-17");
  EXPECT_TRUE(s.Apply(table));
  // Only the two edited settings are written, the later row first, each with its new value in the
  // first field and its other fields unchanged.
  EXPECT_EQ(StoredSettings(), "Print Left of Form=-17,-17,17,1;Image Darkness=3,-128,127,1;");
  EXPECT_EQ(s.LastWritten(), StoredSettings());
}

TEST_F(SettingsApply, NothingChangedWritesNothing) {
  CPrinterSettings s(kPrinter);
  SettingsTable table;
  Listed(s, table, text_);
  table.SetCurrentText(2, "11");
  // Typed back to its loaded value, the row counts as unchanged.
  table.SetCurrentText(2, "10");  // typed back
  EXPECT_TRUE(s.Apply(table));
  EXPECT_EQ(StoredSettings(), "(none)");
}

TEST_F(SettingsApply, AFailedWriteFails) {
  CPrinterSettings s("No Such Printer");
  SettingsTable table;
  Listed(s, table, text_);
  table.SetCurrentText(0, "1");
  // Writing to a printer that does not exist makes Apply return false.
  EXPECT_FALSE(s.Apply(table));
}

}  // namespace
}  // namespace toolbox_test
