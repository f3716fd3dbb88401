// The delivery record of a job, one row per job beside the jobs table.
// Each step is its own committed write, on the disk before the call
// returns: a despooler killed, or a machine losing power, right after it
// leaves it for the next despooler.
#include "platform/spooler/job_delivery.h"

#include <algorithm>

#include "platform/store/database.h"

namespace platform::spooler {

namespace {

using store::Db;
using store::Statement;

// The table; a store made by an older version gains it on first use.
sqlite3* Table() {
  auto* db = Db();
  if (!db || !db->EnsureTable("job_delivery",
                              "CREATE TABLE IF NOT EXISTS job_delivery("
                              "job INTEGER PRIMARY KEY, first_card INTEGER NOT NULL DEFAULT 0, "
                              "count_base INTEGER, sending_card INTEGER NOT NULL DEFAULT -1, "
                              "accepted INTEGER NOT NULL DEFAULT 0, finished INTEGER NOT NULL "
                              "DEFAULT 0, status_text TEXT NOT NULL DEFAULT '')"))
    return nullptr;
  return db->handle();
}

// The job's row, made when it has none yet.
sqlite3* Row(DWORD job) {
  sqlite3* db = Table();
  if (db)
    Statement(db, "INSERT OR IGNORE INTO job_delivery(job) VALUES(?1)")
        .Bind(1, std::int64_t{job})
        .Run();
  return db;
}

void Update(DWORD job, const char* assignments) {
  sqlite3* db = Row(job);
  if (!db) return;
  store::SyncedCommits synced(*Db());
  Statement(db, std::string("UPDATE job_delivery SET ") + assignments + " WHERE job=?1")
      .Bind(1, std::int64_t{job})
      .Run();
}

std::string CardName(int card) { return "card " + std::to_string(card + 1); }

}  // namespace

Delivery LoadDelivery(DWORD job) {
  Delivery d;
  sqlite3* db = Table();
  if (!db) return d;
  Statement s(db,
              "SELECT first_card, count_base, sending_card, accepted, finished FROM job_delivery "
              "WHERE job=?1 AND (count_base IS NOT NULL OR sending_card >= 0 OR accepted OR "
              "finished OR first_card > 0)");
  if (!s.Bind(1, std::int64_t{job}).Step()) return d;
  d.started = true;
  d.first_card = static_cast<int>(s.Int(0));
  if (!s.IsNull(1)) d.count_base = s.Int(1);
  d.sending_card = static_cast<int>(s.Int(2));
  d.accepted = s.Int(3) != 0;
  d.finished = s.Int(4) != 0;
  return d;
}

void BeginTry(DWORD job, int first_card, std::optional<std::int64_t> count_base) {
  sqlite3* db = Table();
  if (!db) return;
  store::SyncedCommits synced(*Db());
  Statement s(db,
              "INSERT INTO job_delivery(job, first_card, count_base, sending_card, accepted) "
              "VALUES(?1, ?2, ?3, -1, 0) ON CONFLICT(job) DO UPDATE SET first_card=?2, "
              "count_base=?3, sending_card=-1, accepted=0");
  s.Bind(1, std::int64_t{job}).Bind(2, std::int64_t{first_card});
  if (count_base) {
    s.Bind(3, *count_base);
  } else {
    s.BindNull(3);
  }
  s.Run();
}

void MarkSending(DWORD job, int card) {
  sqlite3* db = Table();
  if (!db) return;
  store::SyncedCommits synced(*Db());
  Statement(db, "UPDATE job_delivery SET sending_card=?2 WHERE job=?1")
      .Bind(1, std::int64_t{job})
      .Bind(2, std::int64_t{card})
      .Run();
}

void MarkAccepted(DWORD job) { Update(job, "accepted=1"); }
void MarkFinished(DWORD job) { Update(job, "finished=1"); }

void SetJobStatusText(DWORD job, const std::string& text) {
  sqlite3* db = Row(job);
  if (!db) return;
  Statement(db, "UPDATE job_delivery SET status_text=?2 WHERE job=?1 AND status_text<>?2")
      .Bind(1, std::int64_t{job})
      .Bind(2, text)
      .Run();
}

std::string JobStatusText(DWORD job) {
  sqlite3* db = Table();
  if (!db) return {};
  Statement s(db, "SELECT status_text FROM job_delivery WHERE job=?1");
  return s.Bind(1, std::int64_t{job}).Step() ? s.Text(0) : std::string();
}

void ForgetDelivery(DWORD job) {
  if (sqlite3* db = Table())
    Statement(db, "DELETE FROM job_delivery WHERE job=?1").Bind(1, std::int64_t{job}).Run();
}

int ResumeCard(const Delivery& d, std::optional<std::int64_t> count_now, int cards,
               std::string* why) {
  // Cards whose every byte went, and cards of which the printer may have
  // something: the one being sent is in the second group only.
  const int whole = d.accepted ? cards : std::max(d.first_card, d.sending_card);
  const int touched = d.accepted ? cards : std::max(d.first_card, d.sending_card + 1);
  if (touched == d.first_card) {
    *why =
        "nothing of the last try had reached the printer; sending from " + CardName(d.first_card);
    return d.first_card;
  }
  if (count_now && d.count_base) {
    const std::int64_t printed =
        std::clamp<std::int64_t>(*count_now - *d.count_base, 0, touched - d.first_card);
    const int next = d.first_card + static_cast<int>(printed);
    *why = "the printer counted " + std::to_string(printed) + " card(s) of the last try";
    *why += next < cards ? "; sending from " + CardName(next) : "; the job is complete";
    return next;
  }
  if (d.accepted) {
    *why =
        "the printer cannot tell what it printed; the port had accepted the whole job, so "
        "nothing is sent again";
    return cards;
  }
  *why = "the printer cannot tell what it printed; " + CardName(whole) +
         " is sent again and may print twice";
  return whole;
}

}  // namespace platform::spooler
