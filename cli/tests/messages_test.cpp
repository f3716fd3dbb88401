// What the command says, in order through a user's session: every failure one
// line "orvane COMMAND: what failed: why" in plain words, every change a
// sentence, empty lists said to be empty, and the default printer handed on
// when it is removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/tests/orvane_run.h"
#include "testing/temp_home.h"

namespace {

const std::string kImage = std::string(PRINT_TESTDATA) + "/red_blue.png";

// Expected text: the whole of it, or with a trailing "..." its start.
bool Matches(const std::string& actual, const std::string& expected) {
  // With the "..." suffix, "Installed ...\n..." matches any output that starts with the text
  // before the dots; without it, the output must match exactly.
  if (!expected.ends_with("...")) return actual == expected;
  return actual.starts_with(expected.substr(0, expected.size() - 3));
}

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("LSAN_OPTIONS", "suppressions=" PRINT_LSAN_SUPPRESSIONS, 1); }
  testing_support::TempHome home_;
};

// The steps share one home and depend on their order: installs carry over, "printer set" without
// --printer changes the default printer (Lobby by then), and removing Lobby hands the default to
// Desk.
TEST_F(MessagesTest, EachCommandSaysWhatItDidOrWhyNotInOneWay) {
  const std::string h = home_.path();
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } steps[] = {
      {{"printer", "list"}, 0, "no printers\n", ""},
      {{"install", "--printer", "Desk", "--port", "file:" + h + "/desk.prn"},
       0,
       "Installed printer \"Desk\" on port file:" + h + "/desk.prn (default printer)\n...",
       ""},
      {{"install", "--printer", "Lobby", "--port", "file:" + h + "/lobby.prn", "--default"},
       0,
       "Installed printer \"Lobby\" on port file:" + h + "/lobby.prn (default printer)\n...",
       ""},
      {{"jobs"}, 0, "no jobs\n", ""},
      {{"printer", "set", "--set", "dmCopies=2"},
       0,
       "Changed the settings of \"Lobby\": dmCopies=2\n",
       ""},
      {{"print", "--to-file", h + "/card.prn", kImage},
       0,
       "Wrote the card's data stream to " + h + "/card.prn (...",
       ""},
      // Host error texts never reach the user.
      {{"print", "--printer", "Nope", kImage}, 1, "", "orvane print: no printer named \"Nope\"\n"},
      {{"uninstall", "--printer", "Nope"}, 1, "", "orvane uninstall: no printer named \"Nope\"\n"},
      {{"data", "get", "--printer", "Nope", "CardCount"},
       1,
       "",
       "orvane data get: no printer named \"Nope\"\n"},
      {{"print", "--to-file", h + "/no/dir/card.prn", kImage},
       1,
       "",
       "orvane print: cannot write " + h + "/no/dir/card.prn: no such directory " + h +
           "/no/dir\n"},
      {{"profile", "load", h + "/missing.prf"},
       1,
       "",
       "orvane profile load: no profile file " + h +
           "/missing.prf; the printer's settings are unchanged\n"},
      // An unknown or missing command lists the commands there are.
      {{"frobnicate"}, 2, "", "orvane: unknown command \"frobnicate\"; the commands are: ..."},
      {{"printer"},
       2,
       "",
       "orvane printer: a command is needed; the commands are: add, list, remove, default, ..."},
      {{"cancel", "0"},
       2,
       "",
       "orvane cancel: JOB: job ids are whole numbers from 1, as `orvane jobs` lists them (see "
       "`orvane cancel --help`)\n"},
      // The default printer is handed on when it goes.
      {{"uninstall", "--printer", "Lobby"},
       0,
       "Removed printer \"Lobby\"\n\"Desk\" is now the default printer\n",
       ""},
      {{"printer", "default"}, 0, "Desk\n", ""},
      {{"printer", "default", "--printer", "Desk"}, 0, "\"Desk\" is now the default printer\n", ""},
      {{"printer", "remove", "--printer", "Desk"}, 0, "Removed printer \"Desk\"\n", ""},
      {{"printer", "list"}, 0, "no printers\n", ""},
  };
  for (const auto& s : steps) {
    std::string line;
    // The command line, joined with spaces, tags any failure of its step.
    for (const auto& a : s.args) line += a + " ";
    SCOPED_TRACE(line);
    const cli_test::Outcome run = cli_test::RunOrvane(s.args);
    EXPECT_EQ(run.status, s.status);
    EXPECT_TRUE(Matches(run.out, s.out)) << run.out;
    EXPECT_TRUE(Matches(run.err, s.err)) << run.err;
    // Any error is a single line with one newline, however the command failed.
    if (!run.err.empty()) {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
  }
}

TEST_F(MessagesTest, TheHelpListsTheCommandsPeopleUse) {
  const cli_test::Outcome help = cli_test::RunOrvane({"--help"});
  EXPECT_EQ(help.status, 0);
  // The help must list "print" but not "spool-worker", and so must the list shown for an unknown
  // command.
  EXPECT_NE(help.out.find("  print "), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("spool-worker"), std::string::npos) << help.out;
  const cli_test::Outcome unknown = cli_test::RunOrvane({"frobnicate"});
  EXPECT_NE(unknown.err.find(", print, "), std::string::npos) << unknown.err;
  EXPECT_EQ(unknown.err.find("spool-worker"), std::string::npos) << unknown.err;
}

}  // namespace
