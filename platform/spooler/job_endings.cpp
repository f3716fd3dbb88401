/*
 * Keeps a small table of how jobs left the queue, keyed by job id, so a job that is no longer
 * listed can still be told printed or not printed. RecordJobEnd writes through a connection the
 * caller passes in and prunes old rows as it goes. JobEnding reads through the shared store. Both
 * create the table on first use.
 */
#include "platform/spooler/job_endings.h"

#include <cstdint>

#include "platform/base/clock.h"

namespace platform::spooler {
namespace {

using store::Statement;

// One day in milliseconds: 24 * 60 * 60 * 1000 = 86,400,000.
constexpr std::int64_t kKeptMs = 24 * 60 * 60 * 1000;

bool Table(store::Connection& db) {
  return db.EnsureTable("job_endings",
                        "CREATE TABLE IF NOT EXISTS job_endings(job INTEGER PRIMARY KEY, "
                        "printed INTEGER NOT NULL, ended INTEGER NOT NULL)");
}

}  // namespace

bool RecordJobEnd(store::Connection& db, DWORD job, JobEnd end) {
  if (!Table(db)) return false;
  const std::int64_t now = WallClockMs();  // an ending's age counts across restarts
  // Pruning runs only here, on each write of an ending. JobEnding itself does not look at a row's
  // age.
  Statement(db.handle(), "DELETE FROM job_endings WHERE ended < ?1").Bind(1, now - kKeptMs).Run();
  Statement s(db.handle(),
              "INSERT OR REPLACE INTO job_endings(job, printed, ended) VALUES(?1, ?2, ?3)");
  // INSERT OR REPLACE means a job recorded twice keeps only its latest ending. printed is stored
  // as 1 for kPrinted and 0 for kNotPrinted.
  return s.Bind(1, std::int64_t{job})
      .Bind(2, std::int64_t{end == JobEnd::kPrinted})
      .Bind(3, now)
      .Run();
}

std::optional<JobEnd> JobEnding(DWORD job) {
  auto* db = store::Db();
  if (!db || !Table(*db)) return std::nullopt;
  Statement s(db->handle(), "SELECT printed FROM job_endings WHERE job=?1");
  if (!s.Bind(1, std::int64_t{job}).Step()) return std::nullopt;
  return s.Int(0) != 0 ? JobEnd::kPrinted : JobEnd::kNotPrinted;
}

}  // namespace platform::spooler
