// Why the state database could not be opened, told apart: a full disk or an
// I/O error leaves every printer and setting whole, and must never be taken
// for a damaged file; only an integrity check may say a file is damaged.
#pragma once

#include <sqlite3.h>

#include <string>

namespace platform::store {

struct OpenFailure {
  bool storage = false;    // the disk, not the file: the data is whole
  bool disk_full = false;  // ... and the reason is that the disk is full
  std::string text;        // for the user: what, where, and what to do
};

// `code` is SQLite's extended result of the step that failed, `message` its
// text and `system_error` the errno behind it (0 when none).
OpenFailure DiagnoseOpenFailure(const std::string& dir, const std::string& path, int code,
                                int system_error, const std::string& message);

// The database as it stands in its file, read-only, with no lock and no
// shared memory, so it opens on a full disk. Null unless that shows all
// there is: a write-ahead log with frames not yet merged would be missed.
sqlite3* OpenSnapshot(const std::string& path);

}  // namespace platform::store
