#include "platform/shell/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> \"$0.log\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(ShellExecuteEx, SplitsTheParametersAndHandsBackTheProcessWhenAsked) {
  testing_support::TempHome home;
  const std::string program = ArgsRecorder(home);
  const std::string params = "-pt \"/tmp/a b.prf\" " + platform::shell::QuoteArgument("A\" -f");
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
  EXPECT_EQ(ReadFile(program + ".log"), "-pt\n/tmp/a b.prf\nA\" -f\n");
}

TEST(ShellExecuteEx, RefusesBadRequestsAndMissingPrograms) {
  SHELLEXECUTEINFOA missing{sizeof missing, 0, nullptr, nullptr, "/nonexistent/OvqMon", "", nullptr,
                            SW_SHOWNORMAL,  0};
  EXPECT_FALSE(ShellExecuteExA(&missing));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing.hProcess, 0);

  SHELLEXECUTEINFOA wrong_size = missing;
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

TEST(StartProgram, MissingProgramFailsWithFileNotFound) {
  EXPECT_EQ(platform::shell::StartProgram("/nonexistent/program", {}), -1);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
