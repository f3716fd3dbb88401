#include "platform/shell/shell.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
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
