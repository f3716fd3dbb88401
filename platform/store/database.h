// The one SQLite database every process of the package shares: printers,
// drivers, ports, forms, printer data, jobs and the registry. WAL mode lets
// readers and one writer work at once across processes; writes run in short
// IMMEDIATE transactions so a writer waits (busy time-out) instead of failing
// half-way with "database is locked".
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace platform::store {

inline constexpr int kSchemaVersion = 2;

// One prepared statement, reset on destruction and kept for the next
// statement of the same text on its connection (statement_cache.h).
// Binding indexes start at 1, column indexes at 0, as in SQLite.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, std::int64_t value);
  Statement& BindBlob(int index, std::span<const BYTE> bytes);
  Statement& BindNull(int index);

  // True while rows come; false at the end or on an error (see failed()).
  bool Step();
  // Runs a statement that returns no rows; false on an error.
  bool Run();
  bool failed() const { return failed_; }

  std::string Text(int column) const;
  std::int64_t Int(int column) const;
  std::vector<BYTE> Blob(int column) const;
  bool IsNull(int column) const;

 private:
  std::string sql_;
  sqlite3_stmt* stmt_ = nullptr;
  bool failed_ = false;
};

// A connection to the state directory's database.
class Connection {
 public:
  // Opens (and creates or upgrades) the database in dir. On failure
  // problem() names the path and the reason; nothing on disk is removed.
  // When the disk cannot be written (full, or failing) the connection may
  // still open read-only on what the file holds: ok() and read_only(), with
  // problem() saying why nothing can be stored.
  explicit Connection(const std::string& dir);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool ok() const { return db_ != nullptr; }
  bool read_only() const { return read_only_; }
  // The directory was marked with MarkDiscardable: nothing is synced.
  bool discardable() const { return discardable_; }
  bool disk_full() const { return disk_full_; }
  const std::string& problem() const { return problem_; }
  const std::string& directory() const { return dir_; }
  sqlite3* handle() const { return db_; }

  bool Exec(std::string_view sql);
  // Runs `create` (CREATE TABLE IF NOT EXISTS name ...) once per connection,
  // so a store made by an older version gains a table added since.
  bool EnsureTable(std::string_view name, std::string_view create);
  std::int64_t LastInsertId() const;
  int Changes() const;

 private:
  bool Open();
  void Close();
  bool EnsureSchema();
  bool Fail(const std::string& what);
  // The open failed at code (SQLite's text for it unless message says
  // more): says why, and opens read-only where the data is whole and only
  // the disk is in the way.
  bool Unusable(int code, std::string message = {});

  std::string dir_;
  std::string path_;
  std::string problem_;
  std::set<std::string, std::less<>> tables_made_;
  sqlite3* db_ = nullptr;
  bool read_only_ = false;
  bool disk_full_ = false;
  bool discardable_ = false;
};

// Marks a fresh state directory as one that is removed when the command that
// made it ends (the temporary printer of `orvane print --to-file`): every
// connection to it, in any process, then commits without waiting for the
// disk, as nothing in it has to outlive a power cut. Never for a directory
// that holds real printers. False when the mark cannot be made.
bool MarkDiscardable(const std::string& dir);

// Whether dir holds a database at all: a directory without one has no
// printers, and asking the store would create it.
bool DatabaseExists(const std::string& dir);

// The calling thread's connection to the current state directory
// (platform::StateDirectory(), created on first use). Each thread keeps its
// own connection, reopened when the state directory changes; a read-only
// one (the disk could not be written) is tried again as writable every few
// seconds. Null when the database cannot be opened: the last error is set
// and Problem() says why.
Connection* Db();
// The reason the last Db() call failed, or why its connection is read-only,
// naming the path; empty when all is well.
std::string Problem();

// The error code for a write to the store that just failed on this thread:
// ERROR_DISK_FULL when the disk is full, else ERROR_WRITE_FAULT.
DWORD WriteFailure();

// Where spooled job data lives: <state>/spool, created on demand.
std::string SpoolDirectory();

// While one lives, each commit of the connection is on the disk when it
// returns (synchronous=FULL): for a record that must outlive a power cut.
// Outside it a commit reaches the disk with the next synced one or the next
// checkpoint; a power cut can lose the last such commits, never a synced one
// or anything before it. A discardable store stays unsynced.
class SyncedCommits {
 public:
  explicit SyncedCommits(Connection& db);
  ~SyncedCommits();
  SyncedCommits(const SyncedCommits&) = delete;
  SyncedCommits& operator=(const SyncedCommits&) = delete;

 private:
  Connection& db_;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(Connection& db);
  ~WriteTransaction();
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  bool ok() const { return open_; }
  bool Commit();

 private:
  Connection& db_;
  bool open_ = false;
};

}  // namespace platform::store
