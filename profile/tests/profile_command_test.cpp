// The `orvane printer show|set` and `orvane profile save|load` commands, run
// as the built program against printers in this binary's state directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "common/printer/tests/printer_fixture.h"

// Passed to posix_spawn so the child runs with this process's environment.
extern char** environ;

namespace {

struct Result {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// args is taken by value: the program path goes at its front, and its strings lend the non-const
// char pointers argv needs, alive until return.
Result Orvane(std::vector<std::string> args) {
  args.insert(args.begin(), testing_support::BuildDir() + "/bin/orvane");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  Result run;
  // Without a pipe there is no output to collect, so status stays -1.
  if (::pipe(fds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdout and stderr both go to the pipe's write end, so output holds the two streams in the
  // order the child wrote them.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  // The child needs only the write end, so its copy of the read end is closed.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::array<char, 4096> buffer{};
  // Output is drained before waitpid, so a child writing more than the pipe holds is not left
  // blocked while the parent waits.
  for (ssize_t n; (n = ::read(fds[0], buffer.data(), buffer.size())) > 0;)
    run.output.append(buffer.data(), n);
  ::close(fds[0]);
  int status = 0;
  // status stays -1 if the spawn failed or the child ended by a signal; only a normal exit gives
  // its exit code.
  if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  return run;
}

bool Shows(const std::string& printer, const std::string& line) {
  Result show = Orvane({"printer", "show", "--printer", printer});
  // The line must sit between two newlines, so "ribbonType = 4" does not match "ribbonType = 40".
  return show.status == 0 && show.output.find("\n" + line + "\n") != std::string::npos;
}

class ProfileCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The "Cli " prefix keeps these printer names apart from printers other fixtures name after
    // their tests.
    printer_ =
        std::string("Cli ") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(printer_test::AddTestPrinter(printer_));
    dir_ = printer_test::Home().path();
  }
  std::string printer_;
  std::string dir_;
};

TEST_F(ProfileCommand, SetShowSaveResetLoad) {
  // Two fields in one command, one of them an array element written as name.index.
  Result set = Orvane({"printer", "set", "--printer", printer_, "--set", "ribbonType=4", "--set",
                       "resinHeatFront.2=95"});
  ASSERT_EQ(set.status, 0) << set.output;
  EXPECT_TRUE(Shows(printer_, "ribbonType = 4"));
  EXPECT_TRUE(Shows(printer_, "resinHeatFront.2 = 95"));

  std::string file = dir_ + "/cli.prf";
  Result save = Orvane({"profile", "save", "--printer", printer_, file});
  ASSERT_EQ(save.status, 0) << save.output;
  // Both fields are reset before the load, so the checks after it pass only if the file brought
  // them back.
  ASSERT_EQ(Orvane({"printer", "set", "--printer", printer_, "--set", "ribbonType=1", "--set",
                    "resinHeatFront.2=0"})
                .status,
            0);
  ASSERT_TRUE(Shows(printer_, "ribbonType = 1"));

  Result load = Orvane({"profile", "load", "--printer", printer_, file});
  ASSERT_EQ(load.status, 0) << load.output;
  EXPECT_TRUE(Shows(printer_, "ribbonType = 4"));
  EXPECT_TRUE(Shows(printer_, "resinHeatFront.2 = 95"));
}

TEST_F(ProfileCommand, RefusedValueIsReportedWithItsRangeAndNothingChanges) {
  ASSERT_EQ(Orvane({"printer", "set", "--printer", printer_, "--set", "ribbonType=2"}).status, 0);
  // A valid dmCopies together with an out-of-range ribbonType; status 1 and the checks below show
  // neither is applied.
  Result set = Orvane(
      {"printer", "set", "--printer", printer_, "--set", "dmCopies=3", "--set", "ribbonType=9"});
  EXPECT_EQ(set.status, 1);
  EXPECT_NE(set.output.find("ribbonType"), std::string::npos) << set.output;
  // The message names the refused field and its allowed range.
  EXPECT_NE(set.output.find("0..5"), std::string::npos) << set.output;
  EXPECT_TRUE(Shows(printer_, "ribbonType = 2"));
  EXPECT_TRUE(Shows(printer_, "dmCopies = 1"));

  Result unknown = Orvane({"printer", "set", "--printer", printer_, "--set", "noSuchField=1"});
  // An unknown field name exits with 2, apart from the 1 used for a refused value.
  EXPECT_EQ(unknown.status, 2) << unknown.output;
}

TEST_F(ProfileCommand, LoadFailuresSayWhy) {
  std::string bad = dir_ + "/bad.prf";
  std::ofstream(bad) << "not a profile";
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Each failure exits with 1 and prints the given phrase; the plain-text file is refused as
  // holding no record rather than as unreadable.
  const Case cases[] = {
      {{"profile", "load", "--printer", printer_, dir_ + "/missing.prf"}, "no profile file"},
      {{"profile", "load", "--printer", printer_, bad}, "holds no settings record"},
      {{"profile", "load", "--printer", "No Such Printer", bad}, "no printer named"},
      {{"profile", "save", "--printer", printer_, dir_ + "/no/dir/x.prf"}, "not written"},
      {{"printer", "show", "--printer", "No Such Printer"}, "no printer named"},
  };
  for (const Case& c : cases) {
    Result run = Orvane(c.args);
    EXPECT_EQ(run.status, 1) << c.says;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}

}  // namespace
