/*
 * Checks the base layer's host-style calls against the behaviour callers depend on. The areas
 * covered are the per-thread last error, percent encoding, clocks that move only when told, mutex
 * handles and their numbering, named mutexes shared with a forked child, file-name mapping,
 * UTF-8/UTF-16 conversion, bounded byte reads and the version override. The clock tests install a
 * ManualClock through ScopedClock, so timed waits finish at once and the elapsed time can be read
 * back exactly.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/base/byte_order.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/handle_table.h"
#include "platform/base/last_error.h"
#include "platform/base/paths.h"
#include "platform/base/sync.h"
#include "platform/base/text.h"
#include "platform/base/version.h"
#include "testing/temp_home.h"

namespace {

TEST(LastError, IsKeptPerThread) {
  // The main thread's ERROR_BUSY must be invisible to the new thread, which starts from
  // ERROR_SUCCESS, and the new thread's own value must not leak back.
  SetLastError(ERROR_BUSY);
  std::thread other([] {
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    SetLastError(ERROR_INVALID_DATA);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  });
  other.join();
  EXPECT_EQ(GetLastError(), ERROR_BUSY);
}

TEST(PercentEncode, KeepsOnlyTheUnreservedCharacters) {
  EXPECT_EQ(platform::PercentEncode("Orvane"), "Orvane");
  EXPECT_EQ(platform::PercentEncode("Front Desk/2"), "Front%20Desk%2F2");
  // The percent sign is itself encoded, as %25, so text that merely looks encoded survives a round
  // trip.
  EXPECT_EQ(platform::PercentEncode("a-b_c.d~e%"), "a-b_c.d~e%25");
  // Each byte of a multi-byte UTF-8 sequence is encoded on its own, in upper-case hex.
  EXPECT_EQ(platform::PercentEncode("\xC3\xA9"), "%C3%A9");
}

TEST(ManualClock, MovesOnlyWhenToldOrSlept) {
  platform::ManualClock clock(1000);
  platform::ScopedClock scoped(clock);
  EXPECT_EQ(GetTickCount(), 1000u);
  // Sleeping advances the manual clock instead of blocking: 1000 + 250 + 50 gives 1300, and only
  // the Sleep call is recorded in Sleeps.
  Sleep(250);
  clock.Advance(50);
  EXPECT_EQ(GetTickCount(), 1300u);
  EXPECT_EQ(clock.Sleeps(), std::vector<DWORD>{250});
}

TEST(ManualClock, TimedWaitRunsOutWithoutRealTime) {
  platform::ManualClock clock;
  platform::ScopedClock scoped(clock);
  HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
  ASSERT_NE(m, nullptr);
  // A zero time-out on a free mutex makes this thread its owner at once.
  ASSERT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  DWORD result = 0;
  // The other thread cannot own a mutex held here, so its wait runs out on the manual clock, which
  // moves from 0 to 5000 without real time passing.
  std::thread other([&] { result = WaitForSingleObject(m, 5000); });
  other.join();
  EXPECT_EQ(result, WAIT_TIMEOUT);
  EXPECT_EQ(clock.NowMs(), 5000u);
  // Ownership nests for the owning thread and must be released as often.
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  // Two acquisitions were matched by two releases; the count is now zero, so a third release
  // fails.
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_TRUE(CloseHandle(m));
  // A handle that is already closed is refused, and the last error reports why.
  EXPECT_FALSE(CloseHandle(m));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// A closed handle stays dead: objects made after it never get its number,
// so a stale handle cannot reach them.
TEST(HandleTable, ClosedHandlesAreNeverGivenOutAgain) {
  platform::HandleTable<int> table;
  void* first = table.Add(std::make_shared<int>(1));
  std::shared_ptr<int> held = table.Get(first);
  ASSERT_TRUE(table.Remove(first));
  EXPECT_EQ(*held, 1);  // a holder keeps the object past the close
  EXPECT_FALSE(table.Remove(first));
  for (int i = 0; i < 100; ++i) {
    void* later = table.Add(std::make_shared<int>(i));
    // Across 100 adds and removes, the number of the removed first handle is never given out
    // again.
    EXPECT_NE(later, first);
    table.Remove(later);
  }
  EXPECT_EQ(table.Get(first), nullptr);

  HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
  ASSERT_TRUE(CloseHandle(m));
  HANDLE again = CreateMutexW(nullptr, FALSE, nullptr);
  EXPECT_NE(again, m);
  // The stale mutex handle stays invalid even though a new mutex was just created.
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(CloseHandle(again));
}

// The named mutex is seen by another process and vanishes when the process
// holding it dies, even without closing it.
TEST(NamedMutex, ExistsAcrossProcessesUntilTheHolderDies) {
  testing_support::TempHome home;
  // Slashes, quotes and ".." in the name must all be mapped into a single lock-file name rather
  // than a path.
  const char* name = "Orvane/Monitor \"Card Printer\" ../../etc";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child creates the name first, reports through the pipe whether it was new, and then blocks
  // in pause until it is killed.
  if (child == 0) {
    HANDLE h = CreateMutexA(nullptr, FALSE, name);
    char ok = (h && GetLastError() == ERROR_SUCCESS) ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  // The parent has not opened the name itself, so this answer can only come from the child's lock.
  EXPECT_TRUE(platform::NamedMutexExists(name));

  HANDLE second = CreateMutexA(nullptr, FALSE, name);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(second);

  // The child dies without CloseHandle. Its locks go away with its descriptors, which is what the
  // following checks depend on.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // Asking leaves the name free for whoever comes next.
  EXPECT_FALSE(platform::NamedMutexExists(name));
  HANDLE third = CreateMutexA(nullptr, FALSE, name);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_TRUE(platform::NamedMutexExists(name));
  CloseHandle(third);
  // Closing this process's last handle drops the state and its lock descriptors, so the name is
  // free again.
  EXPECT_FALSE(platform::NamedMutexExists(name));
  close(ready[0]);
  close(ready[1]);
}

TEST(SafeFileName, NeverMakesAPathAndKeepsNamesApart) {
  // The empty name and ".." are included so that degenerate inputs are covered as well.
  for (const char* name : {"../../etc/passwd", "a/b", "", "..", "printer\nname"}) {
    std::string f = platform::SafeFileName(name);
    EXPECT_EQ(f.find('/'), std::string::npos) << name;
    EXPECT_NE(f, "..");
  }
  // Distinct names must stay distinct, so '/' must not simply be turned into '_'.
  EXPECT_NE(platform::SafeFileName("a/b"), platform::SafeFileName("a_b"));
}

TEST(Text, ConvertsAndComparesWithoutCase) {
  platform::WString w = platform::ToWide("Kärtchen ☃ 😀");
  EXPECT_EQ(platform::ToUtf8(w), "Kärtchen ☃ 😀");
  // The invalid byte 0xFF decodes to a single U+FFFD replacement character.
  EXPECT_EQ(platform::ToWide("\xff"), u"\xFFFD");
  EXPECT_TRUE(platform::WEqualsNoCase(u"USB001", u"usb001"));
  EXPECT_FALSE(platform::WEqualsNoCase(u"USB001", u"USB0012"));
  std::array<WCHAR, 4> buf{};
  // A buffer of 4 takes three characters plus the terminator, and the return value counts only the
  // copied characters.
  EXPECT_EQ(platform::WCopyBounded(buf.data(), buf.size(), u"abcdef"), 3u);
  EXPECT_EQ(platform::WStringView(buf.data()), u"abc");
}

TEST(ByteReader, ReadsWithExplicitOrderAndBounds) {
  const std::uint8_t bytes[] = {0x1B, 0x5F, 0x30, 0x30, 0x00, 0x00, 0x01, 0x02};
  platform::ByteReader r(bytes);
  // BE32 at offset 4 reads 00 00 01 02, giving 0x0102.
  EXPECT_EQ(r.BE32(4), 0x0102u);
  // LE16 at offset 0 reads 1B 5F low byte first, giving 0x5F1B.
  EXPECT_EQ(r.LE16(0), 0x5F1Bu);
  EXPECT_TRUE(r.ok());
  // Offsets 6 to 9 run past the 8 bytes, so the read yields 0 and clears ok.
  EXPECT_EQ(r.LE32(6), 0u);
  EXPECT_FALSE(r.ok());
  // With the second argument 0, offset 8, the very end, passes, and offset 9 fails.
  EXPECT_FALSE(r.Has(9, 0));
  EXPECT_TRUE(r.Has(8, 0));
}

TEST(Version, TestOverrideShapesTheVersionWord) {
  platform::SetVersionForTesting({4, 0, true});
  // The low byte of the version word carries the first field, here 4.
  EXPECT_EQ(GetVersion() & 0xFF, 4u);
  platform::SetVersionForTesting({5, 1, false});
  // With the third field false, the top bit of the version word is set.
  EXPECT_NE(GetVersion() & 0x80000000u, 0u);
  platform::ResetVersionForTesting();
  EXPECT_GE(GetVersion() & 0xFF, 5u);
}

}  // namespace
