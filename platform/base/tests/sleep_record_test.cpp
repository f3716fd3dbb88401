/*
 * Checks the sleep record in both directions: writing through SleepRecordingClock and reading back
 * with ParseRecordedSleep. The writing test puts the recording clock over a ManualClock so no real
 * time passes. It checks that the inner clock still saw every sleep, that each line keeps its
 * length, and that PrinterWaits, including nested scopes, decides which lines are marked as the
 * printer's. The parsing test lists accepted and refused lines.
 */
#include "platform/base/sleep_record.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/temp_home.h"

namespace {

// A line that fails to parse is still pushed, as a default entry, so the count and field checks
// show where it happened.
std::vector<platform::RecordedSleep> ReadRecord(const std::string& path) {
  std::vector<platform::RecordedSleep> sleeps;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    platform::RecordedSleep sleep;
    EXPECT_TRUE(platform::ParseRecordedSleep(line, &sleep)) << line;
    sleeps.push_back(sleep);
  }
  return sleeps;
}

// Each sleep is written down with its length, marked as the printer's only
// inside PrinterWaits (also when nested), and the inner clock still sleeps.
TEST(SleepRecord, EachSleepIsWrittenDownAndMarkedAsThePrintersOnlyInsideItsScope) {
  testing_support::TempHome home;
  const std::string path = home.path() + "/sleeps.txt";
  // The file is opened append-only like the one RecordSleepsFromEnvironment opens, so each write
  // lands at the end.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  platform::ManualClock inner;
  platform::SleepRecordingClock clock(inner, fd);
  clock.SleepMs(100);
  {
    platform::PrinterWaits waits;
    clock.SleepMs(250);
    {
      // The nested scope raises this thread's count to two; leaving it drops the count back to
      // one, so the next 250 ms sleep is still the printer's.
      platform::PrinterWaits nested;
      clock.SleepMs(1000);
    }
    clock.SleepMs(250);
  }
  clock.SleepMs(50);
  ::close(fd);
  EXPECT_EQ(inner.Sleeps(), (std::vector<DWORD>{100, 250, 1000, 250, 50}));
  const auto sleeps = ReadRecord(path);
  ASSERT_EQ(sleeps.size(), 5u);
  const std::vector<std::pair<std::uint32_t, bool>> expected = {
      {100, false}, {250, true}, {1000, true}, {250, true}, {50, false}};
  for (std::size_t i = 0; i < sleeps.size(); ++i) {
    EXPECT_EQ(sleeps[i].ms, expected[i].first) << i;
    EXPECT_EQ(sleeps[i].printer, expected[i].second) << i;
    if (i > 0) {
      // Start times come from the steady clock, so successive lines never go backwards.
      EXPECT_GE(sleeps[i].start_us, sleeps[i - 1].start_us) << i;
    }
  }
}

TEST(SleepRecord, LinesThatAreNotASleepAreRefused) {
  const struct {
    const char* line;
    bool ok;
  } cases[] = {
      {"123 250 printer", true},
      {"123 250 ours", true},
      {"123 250", false},
      {"123 250 theirs", false},
      {"123 -5 ours", false},
      {"x 250 ours", false},
      {"", false},
      {"123 250 ours extra", false},
      {"123 4294967296 ours", false},
  };
  for (const auto& c : cases) {
    platform::RecordedSleep sleep;
    EXPECT_EQ(platform::ParseRecordedSleep(c.line, &sleep), c.ok) << c.line;
  }
  platform::RecordedSleep sleep;
  ASSERT_TRUE(platform::ParseRecordedSleep("123 250 printer", &sleep));
  EXPECT_EQ(sleep.start_us, 123);
  EXPECT_EQ(sleep.ms, 250u);
  EXPECT_TRUE(sleep.printer);
}

}  // namespace
