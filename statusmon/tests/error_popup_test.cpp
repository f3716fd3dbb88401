// The error pop-up as the polling loop drives it: which values show, which
// texts each code shows, showing an error once, closing by itself, Cancel
// Print and Help.
#include <QLabel>
#include <filesystem>
#include <fstream>

#include "common/printer/printer.h"
#include "platform/ui/help_viewer.h"
#include "statusmon/error_dlg.h"
#include "statusmon/printer_error.h"
#include "statusmon/resources.h"
#include "statusmon/tests/monitor_fixture.h"

namespace statusmon_test {
namespace {

// The cases pin base-10, strtol-style parsing. Leading blanks and a sign are taken and parsing
// stops at the first non-digit, so " 7x" gives 7 and "0x10" gives 0, while text with no digit
// fails. Only a parsed value other than 1 counts as an error.
TEST(PrinterErrorText, ParsesAsStrtolDoes) {
  struct Case {
    const char* text;
    bool parses;
    long code;
    bool is_error;
  };
  const Case cases[] = {
      {"1", true, 1, false},    {"", false, 0, false},     {"abc", false, 0, false},
      {" 7x", true, 7, true},   {"\t+42", true, 42, true}, {"-3", true, -3, true},
      {"0x10", true, 0, true},  {"+", false, 0, false},    {" 1 ", true, 1, false},
      {"100", true, 100, true},
  };
  for (const Case& c : cases) {
    CPrinterError error(c.text);
    // The value -99 matches no expected code, so a successful Parse that leaves code untouched
    // fails the check.
    long code = -99;
    EXPECT_EQ(error.Parse(&code), c.parses) << c.text;
    if (c.parses) {
      EXPECT_EQ(code, c.code) << c.text;
    }
    EXPECT_EQ(error.IsError(), c.is_error) << c.text;
  }
  // The password code is exactly 100; 1000 only shares its digits.
  EXPECT_TRUE(CPrinterError("100").IsPasswordError());
  EXPECT_FALSE(CPrinterError("1000").IsPasswordError());
}

TEST(PrinterErrorText, EveryShownGroupHasAllFourStrings) {
  const auto& strings = statusmon::Strings();
  // Scans -1 to 120, so codes outside any named group are checked as well as the named ones.
  for (long code = -1; code <= 120; ++code) {
    CPrinterError::Ids ids = CPrinterError().Lookup(code);
    std::string text;
    // The && chain stops at the first missing string, and when all four load, text holds the last
    // one read, which is the help topic.
    bool all = strings.Load(ids.title, text) && strings.Load(ids.description, text) &&
               strings.Load(ids.remedy, text) && strings.Load(ids.help_topic, text);
    EXPECT_EQ(all, code != 4) << code;  // code 4's group has no texts
    // Every topic the pop-up can open has its page in the shipped help.
    if (all) {
      std::string page = testing_support::BuildDir() + "/share/orvane/help/" + text;
      EXPECT_TRUE(std::filesystem::is_regular_file(page)) << page;
    }
  }
  // This is 36 groups with texts, at four strings each.
  EXPECT_EQ(strings.size(), 36u * 4);
  std::string flipper;
  // Group 31's remedy sits at 31 + 400.
  ASSERT_TRUE(strings.Load(31 + 400, flipper));
  EXPECT_TRUE(flipper.ends_with("Driver’s display dialog "))
      << flipper;  // no full stop  // every group but the empty one
}

using ErrorPopup = MonitorTest;

TEST_F(ErrorPopup, OnlyNumbersOtherThanOneShow) {
  QueueJob();
  CPrinter printer(kPrinter);
  CErrorDlg popup(printer);
  // Each text is either unparsable or parses to 1, so none opens the pop-up, yet each is
  // remembered as the last reported text.
  for (const char* text : {"1", "", "abc", " 1", "+1"}) {
    SetValue("PrinterError", text);
    EXPECT_TRUE(popup.Poll());
    EXPECT_EQ(popup.LastReported(), text);
  }
  EXPECT_TRUE(seen.empty());

  // " 7x" parses to 7, which shows the general group's texts. The device text appears as given,
  // and the caption is the printer name.
  SetValue("PrinterError", " 7x");
  SetValue("DeviceError", "7");
  EXPECT_TRUE(popup.Poll());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "General Error");
  EXPECT_EQ(seen[0].description, "A general Printer error has occurred.");
  EXPECT_EQ(seen[0].remedy, "Press retry on printer or click on Cancel Print.");
  EXPECT_EQ(seen[0].device_error, "7");
  EXPECT_EQ(seen[0].caption, kPrinter);
}

TEST_F(ErrorPopup, EachCodeShowsItsGroup) {
  QueueJob();
  CPrinter printer(kPrinter);
  CErrorDlg popup(printer);
  struct Case {
    const char* code;
    const char* title;
    const char* remedy_part;
  };
  // Codes 0, 2, 99 and 1000 show the general group's texts, so codes without a group of their own
  // fall back to it.
  const Case cases[] = {
      {"6", "Cover Open", "Close cover to continue printing."},
      {"40", "Ribbon RFID Error",
       "continue printing. To cancel the print, press the Cancel Print button from the Driver's "
       "display dialog and the Cancel button on the Printer's LCD display."},
      {"42", "No Ribbon Installed", "Install a Talvik Certified Print Ribbon"},
      {"43", "Ribbon Out", "Install a new Print Ribbon"},
      {"0", "General Error", "Cancel Print."},
      {"2", "General Error", "Cancel Print."},
      {"99", "General Error", "Cancel Print."},
      {"1000", "General Error", "Cancel Print."},
      {"31", "No Flipper", "from the Driver’s display dialog "},  // ends in a blank
      {"115", "Check Lamination Material", "located on the Laminator's Front Panel."},
  };
  for (const Case& c : cases) {
    SetValue("PrinterError", c.code);
    ASSERT_TRUE(popup.Poll());
    ASSERT_FALSE(seen.empty()) << c.code;
    EXPECT_EQ(seen.back().title, c.title) << c.code;
    EXPECT_NE(seen.back().remedy.find(c.remedy_part), std::string::npos)
        << c.code << ": " << seen.back().remedy;
    // Cleared so that the next case checks only its own pop-up.
    seen.clear();
  }
  // 100 is the password code: the prompt comes first (see the app tests).
}

TEST_F(ErrorPopup, CodeFourIsNeverShownAndTriedAgainAtEveryPoll) {
  QueueJob();
  CPrinter printer(kPrinter);
  CErrorDlg popup(printer);
  SetValue("PrinterError", "4");
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(popup.Poll());
    EXPECT_EQ(popup.LastReported(), "");  // not stored, so tried again
  }
  EXPECT_TRUE(seen.empty());
}

TEST_F(ErrorPopup, AnErrorIsShownOnceAndAgainOnlyAfterItChanged) {
  QueueJob();
  CPrinter printer(kPrinter);
  CErrorDlg popup(printer);
  // Polling the same value again shows nothing new; passing through 1 (no error) and back to 21
  // makes the error new again.
  SetValue("PrinterError", "21");
  EXPECT_TRUE(popup.Poll());
  EXPECT_TRUE(popup.Poll());
  EXPECT_TRUE(popup.Poll());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "Card Jam");

  SetValue("PrinterError", "1");
  EXPECT_TRUE(popup.Poll());
  SetValue("PrinterError", "21");
  EXPECT_TRUE(popup.Poll());
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ErrorPopup, ClosesWithinOneTimerPeriodWhenTheValueChangesAndReopens) {
  QueueJob();
  CPrinter printer(kPrinter);
  CErrorDlg popup(printer);
  std::vector<int> ticks;
  // This runs inside the pop-up's modal loop, and RunDueTimers returns how many timers fired. The
  // pop-up's check runs every 2000 ms of the manual clock, so 1999 ms after the change nothing
  // fires and one more ms closes it.
  act = [&](QDialog&) {
    ticks.push_back(popup.RunDueTimers());
    clock.Advance(2000);
    ticks.push_back(popup.RunDueTimers());  // same value: keeps open
    SetValue("PrinterError", "1");
    clock.Advance(1999);
    ticks.push_back(popup.RunDueTimers());
    EXPECT_TRUE(popup.isVisible());
    clock.Advance(1);
    ticks.push_back(popup.RunDueTimers());  // closes
  };
  SetValue("PrinterError", "21");
  EXPECT_TRUE(popup.Poll());
  EXPECT_EQ(ticks, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_FALSE(popup.isVisible());
  // Closing by itself clears the remembered value and ends with OK, so the same error coming back
  // counts as new.
  EXPECT_EQ(popup.LastReported(), "");
  EXPECT_EQ(popup.result(), platform::ui::kIdOk);

  // The same error coming back shows again.
  act = [](QDialog& d) { Press(d, platform::ui::kIdOk); };
  SetValue("PrinterError", "21");
  EXPECT_TRUE(popup.Poll());
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ErrorPopup, ClosesWhenTheQueueEmpties) {
  DWORD job = QueueJob();
  CPrinter printer(kPrinter);
  CErrorDlg popup(printer);
  act = [&](QDialog&) {
    // Deletes the only job from outside while the pop-up is open, so the next timer tick finds the
    // queue empty.
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterA(kPrinter, &h, nullptr));
    SetJobW(h, job, 0, nullptr, JOB_CONTROL_DELETE);
    ClosePrinter(h);
    clock.Advance(2000);
    popup.RunDueTimers();
  };
  SetValue("PrinterError", "21");
  EXPECT_TRUE(popup.Poll());
  EXPECT_FALSE(popup.isVisible());
  EXPECT_FALSE(popup.Poll());  // nothing queued: monitoring ends
}

TEST_F(ErrorPopup, CancelPrintDeletesOnlyTheFirstJob) {
  DWORD first = QueueJob();
  DWORD second = QueueJob();
  // Both jobs are queued before the pop-up opens, so Cancel Print must pick the first and leave
  // the second.
  ASSERT_EQ(Jobs(), (std::vector<DWORD>{first, second}));
  CPrinter printer(kPrinter);
  CErrorDlg popup(printer);
  act = [](QDialog& d) { Press(d, platform::ui::kIdCancel); };
  SetValue("PrinterError", "43");
  EXPECT_TRUE(popup.Poll());
  EXPECT_EQ(popup.result(), platform::ui::kIdCancel);
  EXPECT_EQ(Jobs(), (std::vector<DWORD>{second}));
}

TEST_F(ErrorPopup, HelpOpensTheTopicOfTheShownErrorAndStaysOpen) {
  namespace fs = std::filesystem;
  // Upper-case ".HLP" too; the help pages sit in the help folder beside it.
  AddPrinter("Lobby", home.path() + "/driver/ORVANE.HLP");
  // The page sits under help/ beside the driver's help file, at the path that code 22's topic
  // names.
  fs::create_directories(home.path() + "/driver/help/TS_LOOKUP");
  std::ofstream(home.path() + "/driver/help/TS_LOOKUP/Card_Jam.htm") << "<p>jam</p>";
  std::vector<std::string> opened;
  // Captures URLs instead of opening them; returning true reports the open as done.
  platform::ui::SetDesktopOpenerForTesting([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  // Desk's help file is driver/orvane.hlp, so both printers, one with a lower-case extension and
  // one with an upper-case one, resolve to the same page.
  for (const char* name : {kPrinter, "Lobby"}) {
    QueueJob(name);
    CPrinter printer(name);
    CErrorDlg popup(printer);
    act = [&](QDialog& d) {
      Press(d, statusmon::IDC_HELP);
      EXPECT_TRUE(d.isVisible());
      Press(d, platform::ui::kIdOk);
    };
    SetValue("PrinterError", "22", name);
    EXPECT_TRUE(popup.Poll());
  }
  // Restores the normal opener for later tests.
  platform::ui::SetDesktopOpenerForTesting(nullptr);
  std::string page = "file://" + home.path() + "/driver/help/TS_LOOKUP/Card_Jam.htm";
  EXPECT_EQ(opened, (std::vector<std::string>{page, page}));
}

TEST(HelpParameters, HlpBecomesChmInEitherCase) {
  const std::string topic = "TS_LOOKUP/Card_Jam.htm";
  // By these expectations, an all-lower or all-upper ".hlp" becomes ".chm" where it first appears,
  // even inside a folder name. A mixed-case "Hlp" and other extensions are kept, and the topic
  // follows after "::/".
  EXPECT_EQ(CErrorDlg::HelpParameters("/d/x.hlp", topic), "/d/x.chm::/" + topic);
  EXPECT_EQ(CErrorDlg::HelpParameters("/d/X.HLP", topic), "/d/X.chm::/" + topic);
  EXPECT_EQ(CErrorDlg::HelpParameters("/a.hlp.d/y.Hlp", topic), "/a.chm.d/y.Hlp::/" + topic);
  EXPECT_EQ(CErrorDlg::HelpParameters("/d/help.html", topic), "/d/help.html::/" + topic);
}

TEST_F(ErrorPopup, TheDeviceErrorLineShowsAnyBytesSafely) {
  QueueJob();
  CPrinter printer(kPrinter);
  CErrorDlg popup(printer);
  // The text holds markup, 3000 letters, a control byte, a newline and a lone high byte.
  std::string hostile = "<img src=x>" + std::string(3000, 'A') + "\x01\n\xc3";
  SetValue("DeviceError", hostile);
  const QLabel* line = nullptr;
  act = [&](QDialog& d) {
    // Kept so the label can be checked after the modal loop ends.
    line = static_cast<platform::ui::Dialog&>(d).ItemAs<QLabel>(statusmon::IDC_DEVICE_ERROR);
    Press(d, platform::ui::kIdOk);
  };
  SetValue("PrinterError", "21");
  EXPECT_TRUE(popup.Poll());
  ASSERT_NE(line, nullptr);
  // Plain text keeps the markup as literal characters, and the width check shows the long text is
  // elided to fit its single line.
  EXPECT_EQ(line->textFormat(), Qt::PlainText);
  EXPECT_TRUE(line->text().startsWith("<img src=x>"));
  EXPECT_LE(QFontMetrics(line->font()).horizontalAdvance(line->text()), line->width());
}

}  // namespace
}  // namespace statusmon_test
