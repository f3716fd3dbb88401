/*
 * Exercises the logger end to end inside a temporary home. Each printer name gets its own file,
 * and the empty name gets one too. Lines start with a level letter and carry a job tag only for
 * non-zero job ids. Files and the log directory are private. Embedded newlines cannot start a
 * forged line, ORVANE_LOG_LEVEL and the default level filter out lower levels, and a file rotates
 * to ".1" once it passes kRotateBytes.
 */
#include "platform/base/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/temp_home.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Log, OneFilePerPrinterWithJobIdsAndPrivateModes) {
  testing_support::TempHome home;
  platform::log::Info("Desk", 12, "sent 4 blocks");
  platform::log::Error("Lobby", 0, "port does not answer");
  platform::log::Info("", 0, "installed Desk");

  std::string desk = ReadAll(platform::log::FilePath("Desk"));
  EXPECT_EQ(desk.rfind("I [", 0), 0u) << desk;
  EXPECT_NE(desk.find("[Job 12] sent 4 blocks\n"), std::string::npos) << desk;
  EXPECT_EQ(desk.find("port does not answer"), std::string::npos);
  std::string lobby = ReadAll(platform::log::FilePath("Lobby"));
  EXPECT_EQ(lobby.rfind("E [", 0), 0u);
  // Job id 0 produces no "[Job" tag.
  EXPECT_EQ(lobby.find("[Job"), std::string::npos);
  EXPECT_NE(ReadAll(platform::log::FilePath("")).find("installed Desk"), std::string::npos);

  struct stat st {};
  ASSERT_EQ(stat(platform::log::FilePath("Desk").c_str(), &st), 0);
  // The log file must be readable only by its owner (0600) and the log directory only by its owner
  // (0700).
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((home.path() + "/log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Log, OutsideTextCannotForgeLinesAndLevelFilters) {
  testing_support::TempHome home;
  // The embedded newline is written as '?', so the whole message stays on one line.
  platform::log::Warning("P", 1, "value \"x\nE [fake] line\"");
  ::setenv("ORVANE_LOG_LEVEL", "error", 1);
  platform::log::Warning("P", 1, "dropped");
  ::unsetenv("ORVANE_LOG_LEVEL");
  // With the variable unset, debug lines are still dropped, so the default level sits above debug.
  platform::log::Debug("P", 1, "dropped too");
  std::string text = ReadAll(platform::log::FilePath("P"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_NE(text.find("x?E [fake] line"), std::string::npos);
  EXPECT_EQ(text.find("dropped"), std::string::npos);
}

TEST(Log, RotatesPastTheCap) {
  testing_support::TempHome home;
  std::string big(4096, 'a');
  // Lines of 4096 bytes are written until the total just passes kRotateBytes, so at least one
  // rotation must take place.
  for (std::uint64_t written = 0; written <= platform::log::kRotateBytes; written += big.size())
    platform::log::Info("P", 0, big);
  platform::log::Info("P", 0, "after rotation");
  std::string path = platform::log::FilePath("P");
  EXPECT_TRUE(std::filesystem::exists(path + ".1"));
  // After rotation the current file holds only what came after it, well under 16384 bytes.
  EXPECT_LT(std::filesystem::file_size(path), 16384u);
  EXPECT_NE(ReadAll(path).find("after rotation"), std::string::npos);
}

}  // namespace
