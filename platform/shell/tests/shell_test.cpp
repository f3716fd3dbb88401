/*
 * Tests the shell module. It checks that splitting and quoting of command lines round-trip, that
 * ShellExecuteExA splits its parameters and returns the process, and that StartProgram passes
 * arguments without a shell. It also checks, through /proc, that a detached start leaves behind no
 * child and no zombie. Each test that starts a process either waits for it with WaitForProgram or
 * kills it before ending.
 */
#include "platform/shell/shell.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/shell/execute.h"
#include "testing/temp_home.h"

namespace {

using platform::shell::SplitCommandLine;
using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheQuotingRules) {
  struct Case {
    const char* text;
    Args args;
  } cases[] = {
      {"", {}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {"-p\"Card Printer 1\"", {"-pCard Printer 1"}},
      {"\"a b\" c", {"a b", "c"}},
      {"\"\"", {""}},
      {"a\\\\b", {"a\\\\b"}},         // backslashes not before a quote stay
      {"a\\\"b", {"a\"b"}},           // an odd run escapes the quote
      {"\"a\\\\\" b", {"a\\", "b"}},  // an even run halves and the quote closes
      {"x\"y z\"w", {"xy zw"}},
      {"; rm -rf / $(id)", {";", "rm", "-rf", "/", "$(id)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.text), c.args) << c.text;
}

TEST(QuoteArgument, SplitsBackIntoExactlyTheArgument) {
  for (const char* arg : {"", "Card Printer", "A\" -fClean", "a\\", "a\\\"b", "\\\\\"", "\"\"",
                          "x\ty", "C:\\dir\\", "-p\"x\" -f"}) {
    const std::string quoted = platform::shell::QuoteArgument(arg);
    EXPECT_EQ(SplitCommandLine(quoted), Args{arg}) << quoted;
    // A switch glued to the quoted text stays one argument too.
    EXPECT_EQ(SplitCommandLine("-p" + quoted + " -fLowRibbon"),
              (Args{std::string("-p") + arg, "-fLowRibbon"}))
        << quoted;
  }
}

// A program that appends its arguments, one per line, to a file.
std::string ArgsRecorder(const testing_support::TempHome& home) {
  const std::string script = home.path() + "/record";
  // $0 is the script's own path, so the log lands at the program path plus ".log". The
  // ShellExecuteEx test reads that file.
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> \"$0.log\"\n";
  // Owner execute permission is needed because StartProgram refuses a file without S_IXUSR.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

// A file that cannot be opened reads as an empty string. ReadProcStat turns that into nullopt
// because rfind then finds no ')'.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(ShellExecuteEx, SplitsTheParametersAndHandsBackTheProcessWhenAsked) {
  testing_support::TempHome home;
  const std::string program = ArgsRecorder(home);
  // Three arguments: -pt, the quoted path with its blank, and a quoted name. The name holds a
  // quote and " -f", yet it must arrive as one argument.
  const std::string params = "-pt \"/tmp/a b.prf\" " + platform::shell::QuoteArgument("A\" -f");
  // The test gets a process back in hProcess and uses it as the pid it waits on.
  SHELLEXECUTEINFOA info{sizeof info,
                         SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI,
                         nullptr,
                         nullptr,
                         program.c_str(),
                         params.c_str(),
                         nullptr,
                         SW_SHOWNORMAL,
                         0};
  ASSERT_TRUE(ShellExecuteExA(&info));
  ASSERT_GT(info.hProcess, 0);
  int code = -1;
  ASSERT_EQ(platform::shell::WaitForProgram(info.hProcess, 10000, &code), WAIT_OBJECT_0);
  EXPECT_EQ(code, 0);
  // The recorder writes one line per argument, so exactly three lines prove the split.
  EXPECT_EQ(ReadFile(program + ".log"), "-pt\n/tmp/a b.prf\nA\" -f\n");
}

TEST(ShellExecuteEx, RefusesBadRequestsAndMissingPrograms) {
  SHELLEXECUTEINFOA missing{sizeof missing, 0, nullptr, nullptr, "/nonexistent/OvqMon", "", nullptr,
                            SW_SHOWNORMAL,  0};
  EXPECT_FALSE(ShellExecuteExA(&missing));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing.hProcess, 0);

  SHELLEXECUTEINFOA wrong_size = missing;
  // A size field other than sizeof the struct is refused before any start.
  wrong_size.cbSize = 60;
  wrong_size.lpFile = "/bin/true";
  EXPECT_FALSE(ShellExecuteExA(&wrong_size));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  SHELLEXECUTEINFOA print_verb = missing;
  print_verb.lpFile = "/bin/true";
  print_verb.lpVerb = "print";
  EXPECT_FALSE(ShellExecuteExA(&print_verb));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(StartProgram, PassesArgumentsUnchangedWithoutAShell) {
  testing_support::TempHome home;
  const std::string out = home.path() + "/out.txt";
  // The argument would run a command if a shell ever saw it.
  const std::string hostile = "x; touch " + home.path() + "/pwned";
  pid_t pid = platform::shell::StartProgram(
      "/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", hostile, out});
  ASSERT_GT(pid, 0);
  int code = -1;
  ASSERT_EQ(platform::shell::WaitForProgram(pid, 10000, &code), WAIT_OBJECT_0);
  EXPECT_EQ(code, 0);
  std::ifstream in(out);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, hostile);
  EXPECT_FALSE(std::ifstream(home.path() + "/pwned").good());
}

// The parent, session and state fields of /proc/PID/stat (after the name).
struct ProcStat {
  char state = '?';
  pid_t parent = 0;
  pid_t session = 0;
};

std::optional<ProcStat> ReadProcStat(pid_t pid) {
  const std::string text = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // rfind is used because the name in parentheses may itself hold ')' or blanks. The last ')' is
  // the one that closes it.
  const std::size_t name_end = text.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream rest(text.substr(name_end + 1));
  ProcStat stat;
  pid_t group = 0;
  // After the name come state, parent, process group and session. The group is read only to reach
  // the session.
  if (!(rest >> stat.state >> stat.parent >> group >> stat.session)) return std::nullopt;
  return stat;
}

// Every child of this process, from each thread's children list.
std::vector<pid_t> OwnChildren() {
  std::vector<pid_t> children;
  // A child is listed under the thread that created it, so every thread's list is read.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::istringstream in(ReadFile(task.path().string() + "/children"));
    for (pid_t pid; in >> pid;) children.push_back(pid);
  }
  return children;
}

TEST(StartProgram, ADetachedProgramRunsInItsOwnSessionAndLeavesNoChildBehind) {
  const pid_t pid =
      platform::shell::StartProgram("/bin/sleep", {"30"}, {.detached = true, .stdout_path = {}});
  ASSERT_GT(pid, 0);
  const auto stat = ReadProcStat(pid);
  ASSERT_TRUE(stat.has_value());
  EXPECT_NE(stat->parent, ::getpid());
  // The session id equals the pid because the detached spawn sets POSIX_SPAWN_SETSID.
  EXPECT_EQ(stat->session, pid);
  // Neither the program nor the go-between that started it is ours to reap.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  // The go-between has already exited. It must have been reaped by SpawnDetached, or it would show
  // here in state 'Z'.
  for (pid_t child : OwnChildren()) {
    const auto child_stat = ReadProcStat(child);
    EXPECT_TRUE(child_stat && child_stat->state != 'Z') << "zombie child " << child;
  }
  ::kill(pid, SIGKILL);
}

TEST(StartProgram, ADetachedProgramThatCannotStartFails) {
  testing_support::TempHome home;
  // Executable by its mode, but not a program the system can run.
  const std::string file = home.path() + "/not-a-program";
  std::ofstream(file) << "\x7f";
  std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  EXPECT_EQ(platform::shell::StartProgram(file, {}, {.detached = true, .stdout_path = {}}), -1);
  // The failure comes from the go-between's posix_spawn and is passed back through its error
  // field.
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  for (pid_t child : OwnChildren()) {
    const auto child_stat = ReadProcStat(child);
    EXPECT_TRUE(child_stat && child_stat->state != 'Z') << "zombie child " << child;
  }
}

TEST(StartProgram, MissingProgramFailsWithFileNotFound) {
  // Here the failure comes from StartProgram's stat check, before any process is made.
  EXPECT_EQ(platform::shell::StartProgram("/nonexistent/program", {}), -1);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
