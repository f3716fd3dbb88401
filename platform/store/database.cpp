#include "platform/store/database.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/paths.h"
#include "platform/store/open_failure.h"
#include "platform/store/statement_cache.h"

namespace platform::store {

namespace {

// Writers wait this long for another process's transaction before giving up.
constexpr int kBusyTimeoutMs = 15000;
constexpr int kLockRetryMs = 20;

constexpr char kDatabaseFile[] = "/state.db";
// The file whose presence marks a discardable state directory.
constexpr char kDiscardableMark[] = "/discardable";

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS reg_keys(path TEXT PRIMARY KEY COLLATE NOCASE);
CREATE TABLE IF NOT EXISTS reg_values(
  key TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,
  type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(key, name));
CREATE TABLE IF NOT EXISTS monitors(
  name TEXT PRIMARY KEY COLLATE NOCASE, library TEXT NOT NULL, vocabulary TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS ports(name TEXT PRIMARY KEY COLLATE NOCASE, monitor TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS drivers(
  name TEXT PRIMARY KEY, version INTEGER NOT NULL, environment TEXT NOT NULL,
  driver_path TEXT NOT NULL, data_file TEXT NOT NULL, config_file TEXT NOT NULL,
  help_file TEXT NOT NULL, dependent_files TEXT NOT NULL, monitor TEXT NOT NULL,
  default_datatype TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS printers(
  name TEXT PRIMARY KEY, port TEXT NOT NULL, driver TEXT NOT NULL,
  share_name TEXT NOT NULL DEFAULT '', comment TEXT NOT NULL DEFAULT '',
  location TEXT NOT NULL DEFAULT '', sep_file TEXT NOT NULL DEFAULT '',
  print_processor TEXT NOT NULL DEFAULT '', datatype TEXT NOT NULL DEFAULT '',
  parameters TEXT NOT NULL DEFAULT '', attributes INTEGER NOT NULL DEFAULT 0,
  priority INTEGER NOT NULL DEFAULT 1, default_priority INTEGER NOT NULL DEFAULT 0,
  start_time INTEGER NOT NULL DEFAULT 0, until_time INTEGER NOT NULL DEFAULT 0,
  status INTEGER NOT NULL DEFAULT 0, devmode BLOB, global_devmode BLOB,
  change_count INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS printer_data(
  printer TEXT NOT NULL, name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL,
  data BLOB NOT NULL, stored_at INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(printer, name));
CREATE TABLE IF NOT EXISTS jobs(
  id INTEGER PRIMARY KEY AUTOINCREMENT, printer TEXT NOT NULL, document TEXT NOT NULL,
  datatype TEXT NOT NULL, output_file TEXT NOT NULL, user_name TEXT NOT NULL,
  machine TEXT NOT NULL, status INTEGER NOT NULL, queued INTEGER NOT NULL,
  pages INTEGER NOT NULL DEFAULT 0, size INTEGER NOT NULL DEFAULT 0,
  submitted INTEGER NOT NULL, owner_pid INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS jobs_by_printer ON jobs(printer, id);
CREATE TABLE IF NOT EXISTS settings(name TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";

// Columns added to a table after its first version: an older database gets
// them when it is upgraded (a fresh one has them from kSchema).
struct AddedColumn {
  const char* table;
  const char* column;
  const char* definition;
};
constexpr AddedColumn kAddedColumns[] = {
    // When each printer-data value was written (ms since the epoch), so a
    // stored status can say how old it is.
    {"printer_data", "stored_at", "INTEGER NOT NULL DEFAULT 0"},
};

bool AddMissingColumns(sqlite3* db) {
  for (const AddedColumn& c : kAddedColumns) {
    Statement has(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name=?2");
    if (has.Bind(1, c.table).Bind(2, c.column).Step()) continue;
    if (has.failed()) return false;
    const std::string sql =
        std::string("ALTER TABLE ") + c.table + " ADD COLUMN " + c.column + " " + c.definition;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  }
  return true;
}

thread_local std::string t_problem;
// The extended code of the thread's last failed statement.
thread_local int t_last_failure = SQLITE_OK;

}  // namespace

// ---- Statement ---------------------------------------------------------------

Statement::Statement(sqlite3* db, std::string_view sql) : sql_(sql) {
  if (!db) {
    failed_ = true;
    return;
  }
  stmt_ = TakeStatement(db, sql);
  if (!stmt_ && sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                   SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
    t_last_failure = sqlite3_extended_errcode(db);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    failed_ = true;
  }
}

Statement::~Statement() {
  if (stmt_) GiveBackStatement(stmt_, sql_);
}

Statement& Statement::Bind(int index, std::string_view text) {
  if (stmt_ && sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT) != SQLITE_OK)
    failed_ = true;
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  if (stmt_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) failed_ = true;
  return *this;
}

Statement& Statement::BindBlob(int index, std::span<const BYTE> bytes) {
  // A zero-length blob must still be a blob, not NULL.
  static const BYTE kEmpty = 0;
  const void* p = bytes.empty() ? &kEmpty : bytes.data();
  if (stmt_ && sqlite3_bind_blob(stmt_, index, p, static_cast<int>(bytes.size()),
                                 SQLITE_TRANSIENT) != SQLITE_OK)
    failed_ = true;
  return *this;
}

Statement& Statement::BindNull(int index) {
  if (stmt_ && sqlite3_bind_null(stmt_, index) != SQLITE_OK) failed_ = true;
  return *this;
}

bool Statement::Step() {
  if (!stmt_ || failed_) return false;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    failed_ = true;
    t_last_failure = sqlite3_extended_errcode(sqlite3_db_handle(stmt_));
  }
  return false;
}

bool Statement::Run() {
  Step();
  return !failed_;
}

std::string Statement::Text(int column) const {
  const unsigned char* p = sqlite3_column_text(stmt_, column);
  int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
           : std::string();
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::vector<BYTE> Statement::Blob(int column) const {
  const auto* p = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, column));
  int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>();
}

bool Statement::IsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// ---- Connection ----------------------------------------------------------------

Connection::Connection(const std::string& dir) : dir_(dir), path_(dir + kDatabaseFile) {
  if (!Open() && db_) Close();
}

Connection::~Connection() { Close(); }

void Connection::Close() {
  if (!db_) return;
  DropStatementsOf(db_);
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool Connection::Fail(const std::string& what) {
  problem_ = what;
  return false;
}

// Switches a connection to WAL mode. The switch takes the file's exclusive
// lock, which SQLite does not wait for, so a switch that meets another
// process's first open is tried again; any other failure means the file is
// not a usable database.
static int SwitchToWal(sqlite3* db, std::string* mode) {
  int rc = SQLITE_BUSY;
  for (int waited = 0; waited <= kBusyTimeoutMs; waited += kLockRetryMs) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) *mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    sqlite3_sleep(kLockRetryMs);
  }
  return rc;
}

bool Connection::Open() {
  if (!MakeDirectories(dir_)) return Fail("cannot create the state directory " + dir_);
  // Printer data may hold what users type (a printer password): the
  // database is the owner's alone. Its WAL files take the same mode. Only a
  // new file is made here: closing a descriptor of a file that other
  // connections of this process have open would drop their locks (POSIX
  // record locks belong to the process), and another process closing its
  // last connection would then remove the WAL under them.
  if (int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      fd >= 0)
    ::close(fd);
  int rc =
      sqlite3_open_v2(path_.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) return Unusable(db_ ? sqlite3_extended_errcode(db_) : rc);
  KeepStatementsOf(db_);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Set before the switch to WAL, which is itself a synced write on a new
  // file; the last close's checkpoint would only fill a file about to go.
  discardable_ = ::access((dir_ + kDiscardableMark).c_str(), F_OK) == 0;
  if (discardable_) {
    Exec("PRAGMA synchronous=OFF");
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  // The journal mode is the first read of the file: a damaged or foreign
  // file fails here and is left exactly as it is.
  std::string mode;
  rc = SwitchToWal(db_, &mode);
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
    return Fail("the database " + path_ + " stays locked by another process");
  // A file that stays out of WAL mode could not be written.
  if (rc == SQLITE_ROW && mode != "wal")
    return Unusable(SQLITE_READONLY, "it stays in " + mode + " journal mode");
  if (rc != SQLITE_ROW) return Unusable(sqlite3_extended_errcode(db_));
  if (!discardable_) Exec("PRAGMA synchronous=NORMAL");
  return EnsureSchema();
}

bool Connection::Unusable(int code, std::string message) {
  if (message.empty()) message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
  const int system_error = db_ ? sqlite3_system_errno(db_) : 0;
  Close();
  const OpenFailure failure = DiagnoseOpenFailure(dir_, path_, code, system_error, message);
  problem_ = failure.text;
  disk_full_ = failure.disk_full;
  if (!failure.storage) return false;
  db_ = OpenSnapshot(path_);
  if (db_) KeepStatementsOf(db_);
  Statement version(db_, "PRAGMA user_version");
  if (!version.Step() || version.Int(0) != kSchemaVersion) return false;
  read_only_ = true;
  problem_ += "; commands that only read still work";
  return true;
}

bool Connection::EnsureSchema() {
  auto version = [this]() -> int {
    Statement s(db_, "PRAGMA user_version");
    return s.Step() ? static_cast<int>(s.Int(0)) : -1;
  };
  int v = version();
  if (v == kSchemaVersion) return true;
  if (v < 0) return Fail("cannot read the database " + path_ + ": " + sqlite3_errmsg(db_));
  if (v > kSchemaVersion)
    return Fail("the database " + path_ + " was made by a newer version (schema " +
                std::to_string(v) + ")");
  WriteTransaction tx(*this);
  if (!tx.ok()) return Unusable(sqlite3_extended_errcode(db_));
  if (version() == kSchemaVersion) return true;  // another process got there first
  // A new file (version 0) has every column from kSchema already.
  if (!Exec(kSchema) || (v > 0 && !AddMissingColumns(db_)) ||
      !Exec("PRAGMA user_version=" + std::to_string(kSchemaVersion)) || !tx.Commit())
    return Unusable(t_last_failure != SQLITE_OK ? t_last_failure : sqlite3_extended_errcode(db_));
  return true;
}

bool Connection::Exec(std::string_view sql) {
  if (!db_) return false;
  // One statement (BEGIN, COMMIT, a pragma) is kept prepared; a script is not.
  if (sql.find(';') == std::string_view::npos) {
    Statement s(db_, sql);
    while (s.Step()) {
    }
    return !s.failed();
  }
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  t_last_failure = sqlite3_extended_errcode(db_);
  return false;
}

bool Connection::EnsureTable(std::string_view name, std::string_view create) {
  if (tables_made_.contains(name)) return true;
  if (!Exec(create)) return false;
  tables_made_.emplace(name);
  return true;
}

std::int64_t Connection::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Connection::Changes() const { return sqlite3_changes(db_); }

// ---- SyncedCommits ------------------------------------------------------------------

SyncedCommits::SyncedCommits(Connection& db) : db_(db) {
  if (!db_.discardable()) db_.Exec("PRAGMA synchronous=FULL");
}

// Back to the mode every connection opens with.
SyncedCommits::~SyncedCommits() {
  if (!db_.discardable()) db_.Exec("PRAGMA synchronous=NORMAL");
}

// ---- WriteTransaction ------------------------------------------------------------

WriteTransaction::WriteTransaction(Connection& db) : db_(db) {
  open_ = db_.Exec("BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
  if (open_) db_.Exec("ROLLBACK");
}

bool WriteTransaction::Commit() {
  if (!open_) return false;
  open_ = false;
  if (db_.Exec("COMMIT")) return true;
  db_.Exec("ROLLBACK");
  return false;
}

// ---- the thread's connection ---------------------------------------------------------

namespace {

// A read-only connection (the disk could not be written when it opened)
// sees the file as it was then: this long after, a full open is tried
// again. The snapshot it replaces stays open, as a caller may hold it still.
constexpr std::uint64_t kRetryWritableMs = 2000;

struct Cached {
  std::unique_ptr<Connection> conn;
  std::unique_ptr<Connection> retired;
  pid_t pid = 0;
  std::uint64_t opened_ms = 0;
};
thread_local Cached cached;

void RetryWritable(const std::string& dir) {
  const std::uint64_t now = CurrentClock().NowMs();
  if (now - cached.opened_ms < kRetryWritableMs) return;
  cached.opened_ms = now;
  auto fresh = std::make_unique<Connection>(dir);
  if (!fresh->ok() || fresh->read_only()) return;
  cached.retired = std::move(cached.conn);
  cached.conn = std::move(fresh);
}

}  // namespace

Connection* Db() {
  std::string dir = StateDirectory();
  pid_t pid = ::getpid();
  if (cached.conn && cached.pid != pid) {
    // A connection must not cross fork(): leave the parent's one alone.
    (void)cached.conn.release();
    (void)cached.retired.release();
  }
  if (!cached.conn || cached.conn->directory() != dir) {
    cached.conn = std::make_unique<Connection>(dir);
    cached.pid = pid;
    cached.opened_ms = CurrentClock().NowMs();
  } else if (cached.conn->read_only()) {
    RetryWritable(dir);
  }
  t_problem = cached.conn->problem();
  if (!cached.conn->ok()) {
    cached.conn.reset();
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  return cached.conn.get();
}

std::string Problem() { return t_problem; }

DWORD WriteFailure() {
  const bool full = (t_last_failure & 0xff) == SQLITE_FULL ||
                    (cached.conn && cached.conn->read_only() && cached.conn->disk_full());
  return full ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
}

bool MarkDiscardable(const std::string& dir) {
  const int fd =
      ::open((dir + kDiscardableMark).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool DatabaseExists(const std::string& dir) {
  return ::access((dir + kDatabaseFile).c_str(), F_OK) == 0;
}

std::string SpoolDirectory() {
  std::string dir = StateDirectory() + "/spool";
  return MakeDirectories(dir) ? dir : std::string();
}

}  // namespace platform::store
