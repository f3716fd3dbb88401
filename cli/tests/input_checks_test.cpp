// What the command refuses before it does anything, and what it now does as
// asked: each refusal names what is wrong and what would be right, exits 2
// and leaves no card, stream or printer behind.
#include "cli/input_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/print_checks.h"
#include "cli/tests/orvane_run.h"
#include "testing/temp_home.h"

namespace {

namespace fs = std::filesystem;
using cli_test::ReadFile;
using cli_test::RunOrvane;

// Both files are only read here; the two-page PDF is what lets `--pages 1,2` take a front and a
// back from one file, and `--pages 0` fall outside its pages.
const std::string kImages = PRINT_TESTDATA;
const std::string kPng = kImages + "/red_blue.png";
const std::string kPdf = kImages + "/red_blue_then_green.pdf";  // two pages

// Each test starts in a fresh TempHome with one printer, "Desk", installed on a file port, so the
// refusal cases can show that nothing reached a printer that does exist.
class InputChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("LSAN_OPTIONS", "suppressions=" PRINT_LSAN_SUPPRESSIONS, 1);
    // A failed install stops the test in SetUp, so no test body runs against a printer that was
    // never made.
    const cli_test::Outcome install =
        RunOrvane({"install", "--printer", "Desk", "--port", "file:" + port_});
    ASSERT_EQ(install.status, 0) << install.err;
    // Kept so a test can later compare the port file byte for byte: equal contents mean no command
    // sent anything to Desk after the install.
    port_bytes_ = ReadFile(port_);  // what installing asked the printer
  }

  // home_ is declared before port_ and out_ because members are set up in declaration order, and
  // both paths are built from home_.path().
  testing_support::TempHome home_;
  const std::string port_ = home_.path() + "/desk.prn";
  // The card file the print cases name; the refusal test checks that it never appears.
  const std::string out_ = home_.path() + "/card.prn";
  std::string port_bytes_;
};

// Every case must exit with status 2, put its text somewhere in the standard error, print nothing
// on the standard output, and leave no card file.
TEST_F(InputChecksTest, RefusedBeforeAnythingIsDone) {
  // Forty characters against a limit of 31, which the expected message states as "at most 31
  // characters, not 40".
  const std::string long_form = "dmFormName=" + std::string(40, 'F');
  // One message covers every malformed socket port below: an empty host, no port, 99999 above
  // 65535, a port that is not a number, and 0 below 1.
  const std::string socket_form = "use socket:HOST:PORT with a port number from 1 to 65535";
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      // An empty file name once printed a real card on the default printer.
      {{"print", "--to-file", "", kPng},
       "orvane print: --to-file needs a value, not an empty text"},
      {{"install", "--printer", "Tab\there", "--port", "file:/tmp/x"},
       "the printer name \"Tab\\there\" holds a control character"},
      {{"install", "--printer", "Two\nlines", "--port", "file:/tmp/x"}, "control character"},
      {{"printer", "add", "--printer", "Bell\x07", "--port", "file:/tmp/x"}, "control character"},
      {{"printer", "add", "--printer", "P", "--port", "socket::9100"}, socket_form},
      {{"printer", "add", "--printer", "P", "--port", "socket:host"}, socket_form},
      {{"printer", "add", "--printer", "P", "--port", "socket:host:99999"}, socket_form},
      {{"printer", "add", "--printer", "P", "--port", "socket:host:abc"}, socket_form},
      {{"install", "--printer", "P", "--port", "socket:host:0"}, socket_form},
      {{"print", "--to-file", "", "--pages", "1", kPng}, "--to-file needs a value"},
      {{"print", "--to-file", out_, "--pages", "1", kPng},
       "--pages chooses pages of a PDF file; " + kPng + " is not one"},
      {{"print", "--to-file", out_, "--pages", "1,2", kPdf, kPng},
       "--pages gives a back page, but " + kPng + " is not a PDF file"},
      {{"print", "--to-file", out_, "--pages", "0", kPdf}, "page numbers from 1"},
      {{"print", "--to-file", out_, "--set", long_form, kPng},
       "dmFormName takes at most 31 characters, not 40"},
      {{"printer", "set", "--set", long_form}, "dmFormName takes at most 31 characters, not 40"},
      {{"print", "--to-file", out_, "--copies", "10000", kPng},
       "orvane print: 10000 copies are more than one job may print (at most 1000)"},
      {{"print", "--to-file", out_, "--set", "dmCopies=5000", kPng},
       "5000 copies are more than one job may print (at most 1000)"},
      {{"print", "--to-file", out_, "--copies", "0", kPng}, "copies are counted from 1"},
      {{"cancel", "0"}, "job ids are whole numbers from 1"},
      {{"cancel", "--printer", "Desk", "-3"}, "job ids are whole numbers from 1"},
      {{"log", "--job", "0"}, "job ids are whole numbers from 1"},
  };
  // The cases run one after another in the same home, so a card or printer left by one case would
  // also make the later cases fail.
  for (const auto& c : cases) {
    // Failures are tagged with the expected text, which is what tells the cases apart in the test
    // output.
    SCOPED_TRACE(c.says);
    const cli_test::Outcome run = RunOrvane(c.args);
    EXPECT_EQ(run.status, 2) << run.err;
    // `says` only has to appear in the error text, so a case may give the whole message or just a
    // fragment that no other message contains.
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(out_));
  }
  // Nothing was queued or sent, and no printer added.
  EXPECT_EQ(RunOrvane({"jobs"}).out, "no jobs\n");
  // The port file is unchanged since SetUp, so none of the refused print, install or add commands
  // sent bytes to Desk.
  EXPECT_EQ(ReadFile(port_), port_bytes_);
  const std::string list = RunOrvane({"printer", "list"}).out;
  // One newline means one printer, Desk, so none of the refused install or add commands left a
  // printer behind.
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 1) << list;
}

// Status 1 rather than 2: the command line passes its checks, and the file is refused when it is
// read. 65535 x 65535 is about 4295 million pixels, far above 64 megapixels.
TEST_F(InputChecksTest, ImagesBeyondTheLimitAreRefusedByTheirHeader) {
  const cli_test::Outcome run =
      RunOrvane({"print", "--to-file", out_, std::string(CLI_TESTDATA) + "/huge_header.png"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("65535 x 65535 pixels, above the limit of 64 megapixels"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(out_));
}

TEST_F(InputChecksTest, DoesWhatWasAsked) {
  const std::string h = home_.path();
  // A back page with one PDF is that file's page on the back.
  ASSERT_EQ(RunOrvane({"print", "--to-file", h + "/one.prn", "--pages", "1,2", kPdf}).status, 0);
  ASSERT_EQ(RunOrvane({"print", "--to-file", h + "/two.prn", "--pages", "1,2", kPdf, kPdf}).status,
            0);
  EXPECT_EQ(ReadFile(h + "/one.prn"), ReadFile(h + "/two.prn"));
  // A field set twice takes the last value, as it was written last.
  const cli_test::Outcome twice = RunOrvane({"print", "--to-file", h + "/twice.prn", "--set",
                                             "ribbonType=3", "--set", "ribbonType=0", kPng});
  ASSERT_EQ(twice.status, 0) << twice.err;
  ASSERT_EQ(
      RunOrvane({"print", "--to-file", h + "/once.prn", "--set", "ribbonType=0", kPng}).status, 0);
  EXPECT_EQ(ReadFile(h + "/twice.prn"), ReadFile(h + "/once.prn"));
  // Stored settings follow the same rule: setting a field twice is accepted, not refused as a
  // duplicate.
  EXPECT_EQ(RunOrvane({"printer", "set", "--set", "ribbonType=3", "--set", "ribbonType=0"}).status,
            0);
  // The longest form name is kept whole.
  EXPECT_EQ(RunOrvane({"printer", "set", "--set", "dmFormName=" + std::string(31, 'F')}).status, 0);
}

TEST_F(InputChecksTest, FilesAreTakenFromTheWorkingDirectory) {
  const std::string h = home_.path();
  fs::copy_file(kPdf, h + "/front.pdf");
  fs::copy_file(kPng, h + "/back.png");
  // Run with `h` as the working directory, so "card.prn", "front.pdf" and "back.png" are all
  // relative names resolved against `h`.
  const cli_test::Outcome print =
      RunOrvane({"print", "--to-file", "card.prn", "--pages", "2", "front.pdf", "back.png"}, h);
  ASSERT_EQ(print.status, 0) << print.err;
  // rfind(..., 0) == 0 checks that the output starts with the text. The message names the absolute
  // path h + "/card.prn", so the relative name was resolved against the working directory.
  EXPECT_EQ(print.out.rfind("Wrote the card's data stream to " + h + "/card.prn (", 0), 0u)
      << print.out;
  EXPECT_GT(ReadFile(h + "/card.prn").size(), 1000u);
  const cli_test::Outcome save = RunOrvane({"profile", "save", "saved.prf"}, h);
  ASSERT_EQ(save.status, 0) << save.err;
  EXPECT_TRUE(fs::exists(h + "/saved.prf"));
  EXPECT_EQ(RunOrvane({"profile", "load", "saved.prf"}, h).status, 0);
  // A file port is written by the despooler, from its own directory.
  ASSERT_EQ(RunOrvane({"install", "--printer", "Here", "--port", "file:here.prn"}, h).status, 0);
  // `printer list` runs from this process's directory, yet it shows h + "/here.prn". So the
  // relative port was made absolute when the printer was installed.
  EXPECT_NE(RunOrvane({"printer", "list"}).out.find("Here\tfile:" + h + "/here.prn\t"),
            std::string::npos);
}

// Each check returns an empty text when the file can be used, and otherwise a message that starts
// with the reason.
TEST_F(InputChecksTest, FilesThatCannotBeUsedAreNamedWithTheReason) {
  const std::string h = home_.path();
  const struct {
    std::string problem, says;
  } cases[] = {
      {cli::ReadableFileProblem(h + "/missing.png"), "no such file or directory"},
      {cli::ReadableFileProblem(h), "is a directory"},
      {cli::WritableFileProblem(h), "is a directory"},
      {cli::WritableFileProblem(h + "/no/dir/card.prn"), "no such directory " + h + "/no/dir"},
      {cli::WritableFileProblem(kPng + "/card.prn"), "not a directory"},
      {cli::WritableFileProblem(h + "/new.prn"), ""},
      {cli::FreeSpaceProblem(h + "/not/yet/card.prn", 1), ""},
      {cli::FreeSpaceProblem(h + "/not/yet/card.prn", std::uint64_t{1} << 62),
       "not enough free space in " + h + ": the job needs up to "},
  };
  for (const auto& c : cases) {
    // An empty `says` requires no problem at all; otherwise the problem must start with `says`.
    if (c.says.empty())
      EXPECT_EQ(c.problem, "");
    else
      EXPECT_EQ(c.problem.rfind(c.says, 0), 0u) << c.problem;
  }
  // A space is allowed in a printer name; only control characters are refused.
  EXPECT_EQ(cli::PrinterNameProblem("Desk 2"), "");
  // A bracketed IPv6 host and a plain IPv4 host are both accepted, but brackets with nothing
  // inside are refused.
  EXPECT_EQ(cli::PortProblem("socket:[::1]:9100"), "");
  EXPECT_EQ(cli::PortProblem("socket:192.0.2.10:9100"), "");
  EXPECT_NE(cli::PortProblem("socket:[]:9100"), "");
}

}  // namespace
