// Detection of the installed ribbon: the "Type" item of "RibbonInfo" and what
// the page does with the number the printer reports.
#include "profile/ribbon/ribbon_detection.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "common/devmode/settings_merge.h"
#include "common/devmode/settings_record.h"
#include "common/printer/printer_handle.h"
#include "common/printer/tests/printer_fixture.h"
#include "profile/launcher/module_strings.h"
#include "profile/ribbon/page_fields.h"
#include "profile/ribbon/ribbon_dialog.h"
#include "profile/ribbon/ribbon_page.h"

namespace {

namespace off = devmode::off;

// Each case traces ParseRibbonType: strtol skips leading blanks, an empty value reads as 0, and 31
// digits saturate and then clamp to INT_MAX.
TEST(ParseRibbonType, FindsTheFirstTypeItem) {
  struct Case {
    const char* text;
    std::optional<int> type;
  } cases[] = {
      {"PartNumber=R1;OEMPartNumber=0;Grade=A;Type=5;Material=2;PercentRemaining=80;", 5},
      {"Type=3", 3},
      {"Type= 2,Material=1", 2},
      {"Type=-4;", -4},
      {"Type=;", 0},
      {"SubType=7;Type=5;", 7},  // the first "Type" counts
      {"Type;Grade=6;", 6},      // then the first "=" after it
      {"Grade=A;Material=2;", std::nullopt},
      {"Type", std::nullopt},
      {"Type=12345678901234567890123456789012;", std::nullopt},  // 32 characters
      {"Type=1234567890123456789012345678901;", INT_MAX},        // 31, beyond int
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ribbon::ParseRibbonType(c.text), c.type) << c.text;
}

// One message the page showed; the defaulted equality lets whole lists of messages be compared.
struct Shown {
  UINT id;
  std::string caption;
  bool operator==(const Shown&) const = default;
};

// A page for a real printer of the test spooler, the printer's "RibbonInfo"
// answered by the test.
class Detection : public ::testing::Test {
 protected:
  // When adding the printer fails, opening an existing printer of that name with use access is
  // accepted instead.
  void SetUp() override {
    printer_test::Home();
    ASSERT_TRUE(printer_test::AddTestPrinter(kPrinter) ||
                open_.OpenA(kPrinter, PRINTER_ACCESS_USE));
    ASSERT_TRUE(open_.OpenA(kPrinter, PRINTER_ALL_ACCESS));
    devmode::SettingsRecord defaults(devmode::Form::Narrow);
    ASSERT_TRUE(devmode::BuildDefaultSettings(devmode::FormResolver{}, defaults, u"Orvane"));
    record_.assign(defaults.bytes().begin(), defaults.bytes().end());
  }
  // An empty reader puts the spooler read back, so one test's answer does not reach the next test.
  void TearDown() override { ribbon::SetRibbonInfoReaderForTesting(nullptr); }

  void Answer(std::optional<std::string> info) {
    ribbon::SetRibbonInfoReaderForTesting([info](const std::string&) { return info; });
  }
  // These work on record_ itself, before and after the dialog's copy.
  void SetCode(int code) { ribbon::PageFields(record_).SetRibbonCode(code); }
  int Code() { return ribbon::PageFields(record_).RibbonCode(); }

  // Runs a dialog that presses the detect button and ends with `result`.
  bool RunDetect(int result, bool* detected = nullptr) {
    // Captured by reference, so the messages and the detection result reach the fixture after
    // RunRibbonDialog returns.
    ribbon::VisibleDialog dialog = [&](const ribbon::PageDescription& page) {
      ribbon::RibbonPage procedure(&page);
      procedure.Init();
      procedure.Refresh();
      const bool ok = procedure.Detect([&](UINT id, const std::string& caption) {
        shown_.push_back({id, caption});
      });
      if (detected) *detected = ok;
      return result;
    };
    return ribbon::RunRibbonDialog(open_.get(), kPrinter, record_, &dialog);
  }

  static constexpr char kPrinter[] = "Detect Printer";
  orvane::ScopedPrinter open_;
  std::vector<BYTE> record_;
  std::vector<Shown> shown_;
};

TEST_F(Detection, AReportedKoRibbonReplacesTheDyeSubSelection) {
  // 309 has no printer number, so the comparison fails and Type=5 is looked up:
  // CodeOfPrinterNumber(5) is 308.
  SetCode(309);
  Answer("Grade=A;Type=5;PercentRemaining=40;");
  bool detected = false;
  EXPECT_TRUE(RunDetect(IDOK, &detected));
  EXPECT_TRUE(detected);
  EXPECT_EQ(Code(), 308);
  EXPECT_EQ(shown_, (std::vector<Shown>{{launcher::kRibbonUpdatedString, kPrinter}}));
}

TEST_F(Detection, TheCurrentRibbonChangesNothing) {
  // 305 has printer number 2, which matches the report, so the record keeps its code.
  SetCode(305);
  Answer("Type=2;");
  bool detected = false;
  EXPECT_TRUE(RunDetect(IDOK, &detected));
  EXPECT_TRUE(detected);
  EXPECT_EQ(Code(), 305);
  EXPECT_EQ(shown_, (std::vector<Shown>{{launcher::kRibbonCorrectString, kPrinter}}));
}

TEST_F(Detection, ANumberWithoutACodeIsUnavailableButDetectionSucceeds) {
  SetCode(304);
  // 6 is above the five numbers that have codes, so nothing is selected, yet Detect returns true.
  Answer("Type=6;");
  bool detected = false;
  EXPECT_TRUE(RunDetect(IDOK, &detected));
  EXPECT_TRUE(detected);
  EXPECT_EQ(Code(), 304);
  EXPECT_EQ(shown_, (std::vector<Shown>{{launcher::kRibbonUnavailableString, kPrinter}}));
}

TEST_F(Detection, AnUnreadableValueSaysSoAndNoTypeSaysNothing) {
  // No text at all shows the unavailable message and fails; text without a Type item fails with no
  // message.
  Answer(std::nullopt);
  bool detected = true;
  RunDetect(IDOK, &detected);
  EXPECT_FALSE(detected);
  EXPECT_EQ(shown_, (std::vector<Shown>{{launcher::kRibbonUnavailableString, kPrinter}}));
  shown_.clear();
  Answer("Grade=A;");
  RunDetect(IDOK, &detected);
  EXPECT_FALSE(detected);
  EXPECT_TRUE(shown_.empty());
}

TEST_F(Detection, CancelAfterADetectionLeavesTheRecordAlone) {
  // Detection changes only the context's copy, and IDCANCEL keeps that copy from being written
  // back.
  SetCode(309);
  const std::vector<BYTE> before = record_;
  Answer("Type=5;");
  bool detected = false;
  EXPECT_FALSE(RunDetect(IDCANCEL, &detected));
  EXPECT_TRUE(detected);
  EXPECT_EQ(record_, before);
}

TEST_F(Detection, TheHiddenDialogDetectsWithoutMessages) {
  SetCode(304);
  // Number 4 stands for code 307. With no answer, the hidden run ends with IDCANCEL and the record
  // is not written.
  Answer("Type=4;");
  EXPECT_TRUE(ribbon::RunRibbonDialog(open_.get(), kPrinter, record_, nullptr));
  EXPECT_EQ(Code(), 307);
  Answer(std::nullopt);
  const std::vector<BYTE> before = record_;
  EXPECT_FALSE(ribbon::RunRibbonDialog(open_.get(), kPrinter, record_, nullptr));
  EXPECT_EQ(record_, before);
}

TEST_F(Detection, ARecordTooShortForThePageRunsNoDialog) {
  bool called = false;
  ribbon::VisibleDialog dialog = [&](const ribbon::PageDescription&) {
    called = true;
    return IDOK;
  };
  // One byte short of kPageRecordMinimum is refused before any context is built.
  std::vector<BYTE> short_record(ribbon::kPageRecordMinimum - 1);
  EXPECT_FALSE(ribbon::RunRibbonDialog(open_.get(), kPrinter, short_record, &dialog));
  EXPECT_FALSE(called);
}

}  // namespace
