// `orvane log` as users run it: the built program reading the log files the
// platform's log writes in a fresh state directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "testing/temp_home.h"

// Passed to posix_spawn so the program inherits this process's environment, including the TempHome
// settings.
extern char** environ;

namespace {

// The program with its standard output on a pipe and its errors in a file.
class Orvane {
 public:
  // The program's path goes first as argv[0]. argv points into the strings of `args`, which lives
  // for the whole constructor and so outlasts posix_spawn.
  explicit Orvane(std::vector<std::string> args, const std::string& err_file) {
    args.insert(args.begin(), testing_support::BuildDir() + "/bin/orvane");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child writes its output into the pipe and closes its copy of the read end.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The error file is truncated on each run, so ReadErr sees only the latest program's errors.
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  // A program still running is killed and reaped, which is how the `--follow` program, which never
  // ends on its own, is stopped.
  ~Orvane() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }

  // Everything the program printed, and its exit status.
  int Finish(std::string* out) {
    // Reads with no timeout until end of file or an error, then reaps the program.
    while (ReadSome(-1)) {
    }
    *out = seen_;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Marks the program as reaped so the destructor neither kills nor waits for that pid again.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Output until it holds `text`; false when the program ends or stays
  // silent for a long time first.
  bool WaitFor(const std::string& text) {
    // The search covers everything seen so far, so a text split across two reads still matches.
    // Each wait for more output allows 30 seconds.
    while (seen_.find(text) == std::string::npos) {
      if (!ReadSome(30000)) return false;
    }
    return true;
  }

  const std::string& seen() const { return seen_; }

 private:
  bool ReadSome(int timeout_ms) {
    pollfd p{out_, POLLIN, 0};
    // poll returns 0 on timeout and a negative value on error; either one ends the read.
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::string seen_;
};

class LogCommandTest : public ::testing::Test {
 protected:
  std::string Run(std::vector<std::string> args, int* status = nullptr) {
    Orvane program(std::move(args), Err());
    std::string out;
    const int exit_status = program.Finish(&out);
    if (status) *status = exit_status;
    return out;
  }
  std::string Err() const { return home_.path() + "/stderr"; }
  std::string ReadErr() const {
    std::ifstream in(Err());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testing_support::TempHome home_;
};

// The search restarts one character past each match, so overlapping matches are counted too.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(LogCommandTest, ShowsOnePrintersLinesOlderFileFirstAndFiltersByJob) {
  platform::log::Info("Desk", 0, "first, before the rotation");
  // Renaming the file to ".1" plays the part of a rotation; the log command must read that older
  // file before the current one.
  ASSERT_EQ(std::rename(platform::log::FilePath("Desk").c_str(),
                        (platform::log::FilePath("Desk") + ".1").c_str()),
            0);
  platform::log::Info("Desk", 3, "job three starts");
  platform::log::Error("Desk", 31, "job thirty-one fails");
  platform::log::Info("Desk", 3, "job three ends with [Job 31] in its text");
  platform::log::Info("Other", 3, "another printer's job three");
  // A line with no printer name, which appears only in the `log` run that names no printer.
  platform::log::Info("", 0, "installed the driver");

  int status = -1;
  const std::string all = Run({"log", "--printer", "Desk"}, &status);
  EXPECT_EQ(status, 0);
  // Four lines: the line before the rotation and the three Desk lines. Neither Other's job 3 nor
  // the line with no printer is included.
  EXPECT_EQ(Count(all, "\n"), 4) << all;
  EXPECT_LT(all.find("first, before"), all.find("job three starts")) << all;
  EXPECT_EQ(all.find("another printer"), std::string::npos) << all;

  const std::string job = Run({"log", "--printer", "Desk", "--job", "3"});
  EXPECT_EQ(Count(job, "\n"), 2) << job;
  // The trailing space keeps "[Job 31]" from matching, both as a line prefix and in the text of
  // the third line. Two matches means the job 31 line was left out.
  EXPECT_EQ(Count(job, "[Job 3] "), 2) << job;
  EXPECT_EQ(job.find("thirty-one fails"), std::string::npos) << job;
  EXPECT_EQ(ReadErr(), "");

  // A job with no lines is said to have none, rather than nothing said.
  EXPECT_EQ(Run({"log", "--printer", "Desk", "--job", "12"}, &status), "");
  EXPECT_EQ(status, 0);
  EXPECT_NE(ReadErr().find("orvane log: no lines of job 12 in the log ("), std::string::npos)
      << ReadErr();

  const std::string package = Run({"log"});
  EXPECT_EQ(Count(package, "\n"), 1) << package;
  EXPECT_NE(package.find("installed the driver"), std::string::npos) << package;

  EXPECT_EQ(Run({"log", "--printer", "Nobody"}, &status), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Run({"log", "--job", "0"}, &status), "");
  // Refused before any log is read, so there is no output and the status is not 0.
  EXPECT_NE(status, 0);  // job numbers start at 1
}

TEST_F(LogCommandTest, FollowShowsNewLinesAcrossARotation) {
  // Written before following starts. The count at the end shows that reopening after the rotation
  // does not print this line a second time.
  platform::log::Info("Desk", 0, "already there");
  Orvane follow({"log", "--printer", "Desk", "--follow"}, Err());
  ASSERT_TRUE(follow.WaitFor("already there\n"));

  platform::log::Info("Desk", 7, "written while following");
  ASSERT_TRUE(follow.WaitFor("written while following\n")) << follow.seen();

  const std::string path = platform::log::FilePath("Desk");
  // After the rename, the next line goes to a new file at the same path, which the follower has to
  // pick up.
  ASSERT_EQ(std::rename(path.c_str(), (path + ".1").c_str()), 0);
  platform::log::Info("Desk", 7, "first line of the new file");
  ASSERT_TRUE(follow.WaitFor("first line of the new file\n")) << follow.seen();
  EXPECT_EQ(Count(follow.seen(), "already there"), 1) << follow.seen();
}

}  // namespace
