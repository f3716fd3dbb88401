#include "platform/spooler/despooler.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/spooler/monitor_loader.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/spooler.h"
#include "platform/store/database.h"

namespace platform::spooler {

namespace {

using store::Db;
using store::Statement;

// Pause between tries of a port that refused, and how many tries a job gets
// before the despooler leaves it queued for the next one.
constexpr DWORD kRetryMs = 1000;
constexpr int kMaxTries = 30;
// Writes that must find the connection gone before the job is started over,
// and the pause between them.
constexpr int kLostWrites = 3;
constexpr DWORD kLostPauseMs = 100;
constexpr std::size_t kChunk = 64 * 1024;

struct Job {
  DWORD id;
  std::string document, datatype;
};

// The lock held for the life of one despooler run.
class DespoolLock {
 public:
  explicit DespoolLock(const std::string& printer) {
    fd_ = ::open(DespoolLockPath(printer).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~DespoolLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  DespoolLock(const DespoolLock&) = delete;
  DespoolLock& operator=(const DespoolLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

std::optional<Job> NextJob(const std::string& printer) {
  Statement s(Db()->handle(),
              "SELECT id, document, datatype FROM jobs WHERE printer=?1 AND queued=1 "
              "AND (status & ?2) = 0 ORDER BY id LIMIT 1");
  if (!s.Bind(1, printer).Bind(2, std::int64_t{JOB_STATUS_PAUSED}).Step()) return std::nullopt;
  return Job{static_cast<DWORD>(s.Int(0)), s.Text(1), s.Text(2)};
}

void MarkJob(DWORD id, DWORD set, DWORD clear) {
  Statement(Db()->handle(), "UPDATE jobs SET status = (status | ?2) & ~?3 WHERE id=?1")
      .Bind(1, std::int64_t{id})
      .Bind(2, std::int64_t{set})
      .Bind(3, std::int64_t{clear})
      .Run();
}

bool Deleted(DWORD id) {
  Statement s(Db()->handle(), "SELECT status FROM jobs WHERE id=?1");
  if (!s.Bind(1, std::int64_t{id}).Step()) return true;
  return (s.Int(0) & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) != 0;
}

enum class FeedResult { kDone, kDeleted, kPortFailed, kPortLost };

// A write that took nothing and left a write fault behind: the language
// monitor reports such writes as successful with nothing consumed, and the
// connection under it is gone.
bool LostPort(BOOL ok, DWORD written) {
  return ok && written == 0 && GetLastError() == ERROR_WRITE_FAULT;
}

// Offers the bytes until the port has taken all of them or the job is
// deleted. A port that keeps refusing, or whose connection is lost, ends the
// feed so the job can be sent again from its start.
FeedResult Feed(const PortSession& port, DWORD id, BYTE* data, std::size_t size) {
  std::size_t done = 0;
  int failures = 0, lost = 0;
  while (done < size) {
    if (Deleted(id)) return FeedResult::kDeleted;
    DWORD written = 0;
    SetLastError(ERROR_SUCCESS);
    BOOL ok = port.table().pfnWritePort(port.handle(), data + done, static_cast<DWORD>(size - done),
                                        &written);
    if (LostPort(ok, written)) {
      // A few in a row, so one refused write of a live port is not taken
      // for a lost connection.
      if (++lost >= kLostWrites) return FeedResult::kPortLost;
      Sleep(kLostPauseMs);
      continue;
    }
    lost = 0;
    if (!ok) {
      MarkJob(id, JOB_STATUS_ERROR, 0);
      if (++failures >= kMaxTries) return FeedResult::kPortFailed;
      Sleep(kRetryMs);
      continue;
    }
    if (failures) MarkJob(id, 0, JOB_STATUS_ERROR);
    failures = 0;
    done += written;
  }
  return FeedResult::kDone;
}

// Opens the port and starts the job's document on it, trying a port that
// refuses kMaxTries times a second apart. Null when the job was deleted
// meanwhile (*deleted set) or the port kept refusing.
std::unique_ptr<PortSession> OpenForJob(const PrinterRow& printer, const Job& job, bool* deleted) {
  WString printer_name = ToWide(printer.name), doc = ToWide(job.document),
          datatype = ToWide(job.datatype);
  DOC_INFO_1W info{doc.data(), nullptr, datatype.data()};
  for (int tries = 0;; ++tries) {
    if (Deleted(job.id)) {
      *deleted = true;
      return nullptr;
    }
    auto port = PortSession::Open(printer.name, printer.port, kJobPortWaitMs);
    // The job is the port's from the document start on: a delete from now
    // must reach the monitor, which looks for it in the queue.
    if (port) MarkJob(job.id, JOB_STATUS_PRINTING, 0);
    if (port && port->table().pfnStartDocPort(port->handle(), printer_name.data(), job.id, 1,
                                              reinterpret_cast<BYTE*>(&info))) {
      MarkJob(job.id, 0, JOB_STATUS_ERROR);
      return port;
    }
    if (port) MarkJob(job.id, 0, JOB_STATUS_PRINTING);
    MarkJob(job.id, JOB_STATUS_ERROR, 0);
    if (tries + 1 >= kMaxTries) return nullptr;
    Sleep(kRetryMs);
  }
}

// Sends one job from its beginning; when the connection is lost on the way
// the document is ended and the job sent again from its start, so the
// printer (which drops a card cut off by a lost connection) prints it once.
// False when the port could not take it; the job then stays queued.
bool SendJob(const PrinterRow& printer, const Job& job) {
  int file = ::open(SpoolFilePath(job.id).c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    RemoveJob(job.id);  // its data is gone: nothing can be sent
    return true;
  }
  FeedResult result = FeedResult::kPortLost;
  for (int attempt = 0; result == FeedResult::kPortLost && attempt < kMaxTries; ++attempt) {
    if (attempt > 0) Sleep(kRetryMs);
    bool deleted = false;
    auto port = OpenForJob(printer, job, &deleted);
    if (!port) {
      result = deleted ? FeedResult::kDeleted : FeedResult::kPortFailed;
      break;
    }
    ::lseek(file, 0, SEEK_SET);
    std::vector<BYTE> buffer(kChunk);
    result = FeedResult::kDone;
    while (result == FeedResult::kDone) {
      ssize_t n = ::read(file, buffer.data(), buffer.size());
      if (n <= 0) break;
      result = Feed(*port, job.id, buffer.data(), static_cast<std::size_t>(n));
    }
    port->table().pfnEndDocPort(port->handle());
  }
  ::close(file);
  if (result == FeedResult::kPortFailed || result == FeedResult::kPortLost) {
    MarkJob(job.id, JOB_STATUS_ERROR, JOB_STATUS_PRINTING);
    return false;
  }
  RemoveJob(job.id);
  return true;
}

}  // namespace

int RunSpoolWorker(const std::string& printer_name) {
  if (!Db()) return 2;
  for (;;) {
    {
      DespoolLock lock(printer_name);
      if (!lock.held()) return 0;  // another despooler has the queue
      auto printer = LoadPrinter(printer_name);
      if (!printer) return 1;
      while (auto job = NextJob(printer_name)) {
        if (!SendJob(*printer, *job)) return 3;
      }
    }
    // A job queued while this run was ending found the lock taken; look
    // once more now that it is free.
    if (!NextJob(printer_name)) return 0;
  }
}

bool DespoolerRunning(const std::string& printer) {
  DespoolLock probe(printer);
  return !probe.held();
}

}  // namespace platform::spooler
