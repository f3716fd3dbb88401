#include "platform/store/database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/registry.h"
#include "platform/store/tests/child_process.h"
#include "testing/temp_home.h"

namespace {

using platform::store::Db;
using platform::store::Statement;

// Reads the whole file as raw bytes; a missing file reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each child writes names "p-i" such as "2-149", so the 4 × 150 names never collide and exactly
// 600 rows must exist. A write lost to locking shows up as a lower count, or as exit code 2 (1
// means the key could not be created).
TEST(DatabaseTest, ParallelWritersInSeveralProcessesAllLand) {
  testing_support::TempHome home;
  constexpr int kProcesses = 4, kWrites = 150;
  std::vector<std::unique_ptr<testing_support::ChildProcess>> writers;
  for (int p = 0; p < kProcesses; ++p) {
    // p is captured by value because the body runs in the forked child.
    writers.push_back(std::make_unique<testing_support::ChildProcess>([p] {
      HKEY key = nullptr;
      if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Load", 0, nullptr, 0, KEY_ALL_ACCESS,
                          nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 1;
      for (int i = 0; i < kWrites; ++i) {
        std::string name = std::to_string(p) + "-" + std::to_string(i);
        DWORD v = static_cast<DWORD>(i);
        if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4) !=
            ERROR_SUCCESS)
          return 2;
      }
      return 0;
    }));
  }
  // Every child is reaped before counting, so all of their commits have landed when the parent
  // reads.
  for (auto& w : writers) EXPECT_EQ(w->Wait(), 0) << "a writer failed (database locked?)";
  // Counts the rows of the values table through the parent's own connection.
  Statement count(Db()->handle(), "SELECT count(*) FROM reg_values");
  ASSERT_TRUE(count.Step());
  EXPECT_EQ(count.Int(0), kProcesses * kWrites);
}

// 4096 'x' bytes are not a database. Db() must return null and Problem() must name the path and
// say "damaged". Registry calls must fail too.
TEST(DatabaseTest, DamagedDatabaseIsReportedByPathAndLeftAlone) {
  testing_support::TempHome home;
  const std::string path = home.path() + "/state.db";
  const std::string junk(4096, 'x');
  std::ofstream(path, std::ios::binary) << junk;
  EXPECT_EQ(Db(), nullptr);
  EXPECT_NE(platform::store::Problem().find(path), std::string::npos) << platform::store::Problem();
  EXPECT_NE(platform::store::Problem().find("damaged"), std::string::npos);
  HKEY key = nullptr;
  EXPECT_NE(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The bytes are compared afterwards to show that the file was neither rewritten nor replaced.
  EXPECT_EQ(ReadFile(path), junk);
}

// A regular file stands where a directory is needed, so ".../file/state" cannot be created, and
// the message must name it.
TEST(DatabaseTest, UncreatableStateDirectoryIsNamed) {
  testing_support::TempHome home;
  std::ofstream(home.path() + "/file") << "not a directory";
  const std::string dir = home.path() + "/file/state";
  ::setenv("ORVANE_HOME", dir.c_str(), 1);
  EXPECT_EQ(Db(), nullptr);
  EXPECT_NE(platform::store::Problem().find(dir), std::string::npos) << platform::store::Problem();
  ::setenv("ORVANE_HOME", home.path().c_str(), 1);
  // Once the variable points back at a usable home, Db() succeeds: the earlier failure is not
  // kept.
  EXPECT_NE(Db(), nullptr);
}

TEST(DatabaseTest, OnlyTheOwnerCanReadTheDatabase) {
  testing_support::TempHome home;
  ASSERT_NE(Db(), nullptr);
  struct stat st {};
  ASSERT_EQ(::stat((home.path() + "/state.db").c_str(), &st), 0);
  // The low permission bits must be exactly 0600: read and write for the owner, nothing for group
  // or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Only a state directory marked as going with the process skips waiting
// for the disk; every other keeps its commits durable.
TEST(DatabaseTest, OnlyADiscardableDirectoryWritesWithoutSyncing) {
  testing_support::TempHome kept, discarded;
  platform::store::MarkDiscardable(discarded.path());
  for (const auto* home : {&kept, &discarded}) {
    platform::store::Connection connection(home->path());
    ASSERT_TRUE(connection.ok()) << connection.problem();
    Statement mode(connection.handle(), "PRAGMA synchronous");
    ASSERT_TRUE(mode.Step());
    // 0 is OFF, 1 NORMAL.
    EXPECT_EQ(mode.Int(0), home == &discarded ? 0 : 1) << home->path();
    Statement journal(connection.handle(), "PRAGMA journal_mode");
    ASSERT_TRUE(journal.Step());
    // Both directories run in write-ahead-log mode whatever their sync setting.
    EXPECT_EQ(journal.Text(0), "wal");
  }
}

// Setting user_version to 99 puts the file ahead of the code's schema. A second connection on the
// same directory must refuse it and say "newer".
TEST(DatabaseTest, NewerSchemaIsRefused) {
  testing_support::TempHome home;
  ASSERT_NE(Db(), nullptr);
  ASSERT_TRUE(Db()->Exec("PRAGMA user_version=99"));
  platform::store::Connection second(home.path());
  EXPECT_FALSE(second.ok());
  EXPECT_NE(second.problem().find("newer"), std::string::npos) << second.problem();
}

// A database of the first schema, whose printer data had no time, is
// brought up to date when opened: its values stay, with an unknown time.
TEST(DatabaseTest, AnOlderSchemaIsUpgradedKeepingItsValues) {
  // Builds a version-1 file with raw SQLite calls before the store ever sees the directory.
  testing_support::TempHome home;
  {
    sqlite3* old = nullptr;
    ASSERT_EQ(sqlite3_open((home.path() + "/state.db").c_str(), &old), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(old,
                           "CREATE TABLE printer_data(printer TEXT NOT NULL, name TEXT NOT NULL "
                           "COLLATE NOCASE, type INTEGER NOT NULL, data BLOB NOT NULL, "
                           "PRIMARY KEY(printer, name));"
                           "INSERT INTO printer_data VALUES('Desk', 'CardCount', 3, x'3700');"
                           "PRAGMA user_version=1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(old);
  }
  platform::store::Connection db(home.path());
  ASSERT_TRUE(db.ok()) << db.problem();
  Statement s(db.handle(), "SELECT data, stored_at FROM printer_data WHERE printer='Desk'");
  ASSERT_TRUE(s.Step());
  // The old blob survives unchanged, the added stored_at column reads 0, and user_version is
  // raised to the current schema.
  EXPECT_EQ(s.Blob(0), (std::vector<BYTE>{'7', 0}));
  EXPECT_EQ(s.Int(1), 0);
  Statement version(db.handle(), "PRAGMA user_version");
  ASSERT_TRUE(version.Step());
  EXPECT_EQ(version.Int(0), platform::store::kSchemaVersion);
}

}  // namespace
