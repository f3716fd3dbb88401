// What the store says when its database cannot be opened: the disk's
// troubles never read as a damaged file, and only an integrity check that
// finds damage advises moving the file aside.
#include "platform/store/open_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "platform/store/database.h"
#include "testing/temp_home.h"

namespace {

using platform::store::DiagnoseOpenFailure;

TEST(OpenFailure, TheDiskIsNeverTakenForADamagedFile) {
  testing_support::TempHome home;
  const std::string sound = home.path() + "/state.db";
  ASSERT_NE(platform::store::Db(), nullptr);  // makes a sound database
  const std::string junk = home.path() + "/junk.db";
  std::ofstream(junk, std::ios::binary) << std::string(4096, 'x');

  struct Case {
    const char* what;
    std::string path;
    int code, system_error;
    bool storage, full, move_aside;
  };
  const Case cases[] = {
      {"full disk", sound, SQLITE_FULL, ENOSPC, true, true, false},
      {"shared memory cannot grow", sound, SQLITE_IOERR_SHMSIZE, ENOSPC, true, true, false},
      {"quota", sound, SQLITE_IOERR_WRITE, EDQUOT, true, true, false},
      {"failing disk", sound, SQLITE_IOERR_READ, EIO, true, false, false},
      {"unwritable file", sound, SQLITE_READONLY, EACCES, true, false, false},
      {"sound file said to be corrupt", sound, SQLITE_CORRUPT, 0, false, false, false},
      {"not a database", junk, SQLITE_NOTADB, 0, false, false, true},
  };
  for (const Case& c : cases) {
    const auto f = DiagnoseOpenFailure(home.path(), c.path, c.code, c.system_error, "why");
    EXPECT_EQ(f.storage, c.storage) << c.what;
    EXPECT_EQ(f.disk_full, c.full) << c.what;
    EXPECT_EQ(f.text.find("move it aside") != std::string::npos, c.move_aside)
        << c.what << ": " << f.text;
    if (c.full) {
      EXPECT_NE(f.text.find(home.path() + " is full: nothing was lost"), std::string::npos)
          << f.text;
    }
  }
}

}  // namespace
