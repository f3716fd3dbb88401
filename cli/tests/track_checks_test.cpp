// Magnetic track text through `orvane print`: text a track's format cannot
// carry, or more than it holds, is refused with the track, its characters
// and its length, instead of being encoded as other characters or cut. The
// limits follow the printer's own track formats.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/tests/orvane_run.h"
#include "testing/temp_home.h"

namespace {

const std::string kImage = std::string(PRINT_TESTDATA) + "/red_blue.png";
const std::string kIso1 =
    "track 1 holds at most 127 characters of space, A-Z, 0-9 and punctuation "
    "(\" \" to \"_\")\n";
const std::string kIso2 = "track 2 holds at most 127 characters of 0-9 and : ; < = > ?\n";

// The track command the driver writes for a track digit.
std::string TrackCommand(char digit) { return std::string("\x1B\x00\x02m", 4) + digit; }

TEST(TrackChecksTest, TextIsCheckedAgainstThePrintersTrackFormats) {
  ::setenv("LSAN_OPTIONS", "suppressions=" PRINT_LSAN_SUPPRESSIONS, 1);
  testing_support::TempHome home;
  const std::string out = home.path() + "/card.prn";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
    std::string tracks;  // the digits of the track commands in the stream
  } cases[] = {
      {{"--track2", "ABC"},
       2,
       "orvane print: track 2 cannot carry \"A\" (character 1 of \"ABC\"): " + kIso2,
       ""},
      {{"--track1", "abc lower"},
       2,
       "orvane print: track 1 cannot carry \"a\" (character 1 of \"abc lower\"): " + kIso1,
       ""},
      {{"--track1", std::string(500, 'A')},
       2,
       "orvane print: track 1 text is 500 characters long: " + kIso1,
       ""},
      {{"--track3",
        "12\xC3\xA9"
        "4"},
       2,
       "orvane print: track 3 cannot carry \"\xC3\xA9\" (character 3 of \"12\xC3\xA9"
       "4\"): "
       "track 3 holds at most 127 characters of 0-9 and : ; < = > ?\n",
       ""},
      {{"--track2", "12\t34"},
       2,
       "orvane print: track 2 cannot carry \"\\t\" (character 3 of \"12\\t34\"): " + kIso2,
       ""},
      {{"--track2", ""}, 2, "orvane print: --track2 needs a value, not an empty text\n", ""},
      {{"--track1", "ALEX EXAMPLE 00427781", "--track2", "004277810012", "--track3",
        std::string(127, '9')},
       0,
       "",
       "123"},
      // With JIS encoding every track is JIS II: lower case fits, 69 characters.
      {{"--set", "magEncodingMode=1", "--track1", "abc lower"}, 0, "", "2"},
      {{"--set", "magEncodingMode=1", "--track1", std::string(70, 'a')},
       2,
       "orvane print: track 1 text is 70 characters long: track 1 holds at most 69 characters of "
       "space, A-Z, a-z, 0-9 and punctuation (\" \" to \"~\")\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    std::filesystem::remove(out);
    std::vector<std::string> args{"print", "--to-file", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(kImage);
    const cli_test::Outcome run = cli_test::RunOrvane(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    const std::string stream = cli_test::ReadFile(out);
    EXPECT_EQ(stream.empty(), c.status != 0);
    for (char digit : std::string("123"))
      EXPECT_EQ(stream.find(TrackCommand(digit)) != std::string::npos,
                c.tracks.find(digit) != std::string::npos)
          << "track " << digit;
  }
}

}  // namespace
