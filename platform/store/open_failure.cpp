#include "platform/store/open_failure.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>

namespace platform::store {
namespace {

bool IsStorageError(int code) {
  switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM: return true;
    default: return false;
  }
}

bool DiskFull(const std::string& dir) {
  struct statvfs st {};
  if (::statvfs(dir.c_str(), &st) != 0) return false;
  return st.f_bavail == 0 || (st.f_files > 0 && st.f_favail == 0);
}

// What an integrity check of the file finds: "ok", the first fault it names,
// or empty when the check could not run at all.
std::string IntegrityCheck(const std::string& path, bool* damaged) {
  *damaged = false;
  sqlite3* db = nullptr;
  std::string found;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      found = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      *damaged = found != "ok";
    } else if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) {
      found = sqlite3_errmsg(db);
      *damaged = true;
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close_v2(db);
  return found;
}

}  // namespace

OpenFailure DiagnoseOpenFailure(const std::string& dir, const std::string& path, int code,
                                int system_error, const std::string& message) {
  OpenFailure f;
  if (IsStorageError(code)) {
    f.storage = true;
    // Growing the log's shared memory on a full disk fails as an I/O error;
    // the errno behind it, or the file system itself, tells.
    f.disk_full = (code & 0xff) == SQLITE_FULL || system_error == ENOSPC ||
                  system_error == EDQUOT || DiskFull(dir);
    f.text = f.disk_full ? "the disk holding " + dir +
                               " is full: nothing was lost, but nothing can be stored there "
                               "until space is freed"
                         : "cannot use the database " + path + " (" + message +
                               "): nothing in it was lost or changed";
    return f;
  }
  bool damaged = false;
  const std::string found = IntegrityCheck(path, &damaged);
  if (damaged) {
    f.text = "the database " + path + " is damaged (" + found +
             "); it was left untouched, move it aside to start afresh";
  } else {
    f.text = "cannot open the database " + path + " (" + message + "); it was left untouched" +
             (found == "ok" ? ", and an integrity check finds it whole" : "");
  }
  return f;
}

sqlite3* OpenSnapshot(const std::string& path) {
  struct stat wal {};
  if (::stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0) return nullptr;
  // The path as a URI: the characters that end or escape its path part are
  // escaped themselves.
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%')
      uri += "%25";
    else if (c == '?')
      uri += "%3f";
    else if (c == '#')
      uri += "%23";
    else
      uri += c;
  }
  uri += "?immutable=1";
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
      SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

}  // namespace platform::store
