#include "platform/spooler/despooler.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/spooler/despool_test_hook.h"
#include "platform/spooler/job_delivery.h"
#include "platform/spooler/monitor_loader.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/spooler.h"
#include "platform/store/database.h"

namespace platform::spooler {

namespace {

using store::Db;
using store::Statement;

// Pauses between tries of a port that refuses or fails: doubling from the
// first to the longest, for as long as the job and the printer exist.
constexpr DWORD kFirstRetryMs = 1000;
constexpr DWORD kLongestRetryMs = 30000;
// Writes refused in a row before the try is ended and the port opened anew.
constexpr int kRefusedWrites = 30;
constexpr DWORD kRefusedPauseMs = 1000;
// Writes that must find the connection gone before the try is ended, and
// the pause between them.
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

class Backoff {
 public:
  void Wait() {
    Sleep(next_);
    next_ = std::min(next_ * 2, kLongestRetryMs);
  }

 private:
  DWORD next_ = kFirstRetryMs;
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

// The job waits for its port or printer: the queue shows why, the job log
// says it once.
void Waiting(const std::string& printer, DWORD job, const std::string& why) {
  MarkJob(job, JOB_STATUS_ERROR, JOB_STATUS_PRINTING);
  if (JobStatusText(job) != why) log::Warning(printer, job, why + "; trying again");
  SetJobStatusText(job, why);
}

void Going(DWORD job) {
  MarkJob(job, 0, JOB_STATUS_ERROR);
  SetJobStatusText(job, "");
}

std::string PortProblem(DWORD error) {
  return std::string("waiting for the port: ") + ErrorText(error);
}

// A decimal answer of the monitor's "CardCount"; none when the printer
// did not give one (a one-way port, no answer, a status text instead).
std::optional<std::int64_t> ReadCardCount(const PortSession& port) {
  if (!port.table().pfnGetPrinterDataFromPort) return std::nullopt;
  WString name = ToWide("CardCount");
  char answer[64] = {};
  DWORD returned = 0;
  if (!port.table().pfnGetPrinterDataFromPort(port.handle(), 0, name.data(), nullptr, 0,
                                              reinterpret_cast<WCHAR*>(answer), sizeof answer - 1,
                                              &returned))
    return std::nullopt;
  const std::size_t n = std::min<std::size_t>(returned, sizeof answer - 1);
  std::int64_t value = 0;
  std::size_t i = 0;
  for (; i < n && answer[i] >= '0' && answer[i] <= '9' && i < 12; ++i)
    value = value * 10 + (answer[i] - '0');
  if (i == 0 || (i < n && answer[i] != 0)) return std::nullopt;
  return value;
}

std::optional<std::string> StoredValue(const std::string& printer, const char* name) {
  Statement s(Db()->handle(), "SELECT data FROM printer_data WHERE printer=?1 AND name=?2");
  if (!s.Bind(1, printer).Bind(2, name).Step()) return std::nullopt;
  std::vector<BYTE> bytes = s.Blob(0);
  std::string text(bytes.begin(), bytes.end());
  return text.substr(0, text.find('\0'));
}

void ForgetStored(const std::string& printer, const char* name) {
  Statement(Db()->handle(), "DELETE FROM printer_data WHERE printer=?1 AND name=?2")
      .Bind(1, printer)
      .Bind(2, name)
      .Run();
}

bool StartDocument(const PortSession& port, const std::string& printer, const Job& job) {
  WString printer_name = ToWide(printer), doc = ToWide(job.document),
          datatype = ToWide(job.datatype);
  DOC_INFO_1W info{doc.data(), nullptr, datatype.data()};
  // The job is the port's from the document start on: a delete from now
  // must reach the monitor, which looks for it in the queue.
  MarkJob(job.id, JOB_STATUS_PRINTING, 0);
  SetLastError(ERROR_SUCCESS);
  if (port.table().pfnStartDocPort(port.handle(), printer_name.data(), job.id, 1,
                                   reinterpret_cast<BYTE*>(&info)))
    return true;
  MarkJob(job.id, 0, JOB_STATUS_PRINTING);
  return false;
}

// What the printer holds of an earlier try, once it has printed it: an
// empty document lets the monitor wait until the printer stops printing,
// then the counter is read. `printer_error` is set when the printer is in
// error (its held cards print only once it is cleared).
enum class Settled { kCounted, kUnknown, kPortTrouble, kPrinterError };
Settled Settle(const PortSession& port, const std::string& printer, const Job& job,
               std::optional<std::int64_t>* count, std::string* printer_error) {
  *count = ReadCardCount(port);
  if (!*count) return Settled::kUnknown;  // the printer cannot tell: no need to wait for it
  ForgetStored(printer, "DeviceError");
  if (!StartDocument(port, printer, job)) return Settled::kPortTrouble;
  port.table().pfnEndDocPort(port.handle());
  if (auto error = StoredValue(printer, "DeviceError"); error && *error != "0" && !error->empty()) {
    *printer_error = "waiting for the printer to clear its error (device error " + *error +
                     ") before sending again";
    return Settled::kPrinterError;
  }
  *count = ReadCardCount(port);
  return *count ? Settled::kCounted : Settled::kUnknown;
}

enum class FeedResult { kDone, kDeleted, kPortTrouble };

// A write that took nothing and left a write fault behind: the language
// monitor reports such writes as successful with nothing consumed, and the
// connection under it is gone.
bool LostPort(BOOL ok, DWORD written) {
  return ok && written == 0 && GetLastError() == ERROR_WRITE_FAULT;
}

// Offers the bytes until the port has taken all of them or the job is
// deleted; `taken` hears of each step. A port that keeps refusing, or whose
// connection is lost, ends the feed (and the try).
template <class Taken>
FeedResult Feed(const PortSession& port, DWORD id, BYTE* data, std::size_t size, Taken taken) {
  std::size_t done = 0;
  int refused = 0, lost = 0;
  while (done < size) {
    if (Deleted(id)) return FeedResult::kDeleted;
    DWORD written = 0;
    SetLastError(ERROR_SUCCESS);
    BOOL ok = port.table().pfnWritePort(port.handle(), data + done, static_cast<DWORD>(size - done),
                                        &written);
    if (LostPort(ok, written)) {
      // A few in a row, so one refused write of a live port is not taken
      // for a lost connection.
      if (++lost >= kLostWrites) return FeedResult::kPortTrouble;
      Sleep(kLostPauseMs);
      continue;
    }
    lost = 0;
    if (!ok) {
      if (++refused >= kRefusedWrites) return FeedResult::kPortTrouble;
      Sleep(kRefusedPauseMs);
      continue;
    }
    refused = 0;
    done += written;
    if (written) taken(done);
  }
  return FeedResult::kDone;
}

// One try: the cards from `first` on in one document. The card being sent
// and the whole job's acceptance are recorded as they happen.
FeedResult SendCards(const PortSession& port, const std::string& printer, const Job& job, int file,
                     const std::vector<std::uint64_t>& bounds, int first) {
  if (!StartDocument(port, printer, job)) return FeedResult::kPortTrouble;
  Going(job.id);
  const int cards = static_cast<int>(bounds.size()) - 1;
  std::vector<BYTE> buffer(kChunk);
  FeedResult result = FeedResult::kDone;
  for (int card = first; card < cards && result == FeedResult::kDone; ++card) {
    MarkSending(job.id, card);
    std::uint64_t offset = bounds[card];
    const std::uint64_t end = bounds[card + 1];
    while (offset < end && result == FeedResult::kDone) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end - offset));
      ssize_t n = ::pread(file, buffer.data(), want, static_cast<off_t>(offset));
      if (n <= 0) break;  // the file is shorter than it was: send what there is
      const std::uint64_t chunk_at = offset;
      result = Feed(port, job.id, buffer.data(), static_cast<std::size_t>(n), [&](std::size_t d) {
        if (chunk_at + d < end) DespoolTestHook("mid-card", card);
      });
      offset += static_cast<std::uint64_t>(n);
    }
    if (result == FeedResult::kDone) DespoolTestHook("card-end", card);
  }
  if (result == FeedResult::kDone) {
    MarkAccepted(job.id);
    DespoolTestHook("accepted", cards - 1);
  }
  port.table().pfnEndDocPort(port.handle());
  return result;
}

// Sends a job until the printer has every card of it once, whatever an
// earlier despooler of it left behind. False only when the printer is gone.
bool DeliverJob(const std::string& printer_name, const Job& job, const CardSplitter& split) {
  int file = ::open(SpoolFilePath(job.id).c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    log::Error(printer_name, job.id, "the job's spool file is gone; the job is removed");
    RemoveJob(job.id);
    return true;
  }
  const std::vector<std::uint64_t> bounds = split(file);
  const int cards = static_cast<int>(bounds.size()) - 1;
  Delivery delivery = LoadDelivery(job.id);
  Backoff backoff;
  bool delivered = delivery.finished, gone = false;
  if (delivered) log::Info(printer_name, job.id, "the printer had finished the job already");
  while (!delivered) {
    if (Deleted(job.id)) break;
    auto printer = LoadPrinter(printer_name);
    if (!printer) {
      gone = true;
      break;
    }
    auto port = PortSession::Open(printer->name, printer->port);
    if (!port) {
      Waiting(printer_name, job.id, PortProblem(GetLastError()));
      backoff.Wait();
      continue;
    }
    int first = 0;
    if (delivery.started) {
      std::optional<std::int64_t> count;
      std::string printer_error;
      switch (Settle(*port, printer_name, job, &count, &printer_error)) {
        case Settled::kPortTrouble:
          Waiting(printer_name, job.id, PortProblem(GetLastError()));
          port.reset();
          backoff.Wait();
          continue;
        case Settled::kPrinterError:
          Waiting(printer_name, job.id, printer_error);
          port.reset();
          backoff.Wait();
          continue;
        case Settled::kCounted:
        case Settled::kUnknown: break;
      }
      std::string why;
      first = ResumeCard(delivery, count, cards, &why);
      (count ? log::Info : log::Warning)(printer_name, job.id, "sending again: " + why);
      if (first >= cards) break;
    }
    BeginTry(job.id, first, ReadCardCount(*port));
    delivery = LoadDelivery(job.id);
    DespoolTestHook("before-send", first);
    FeedResult result = SendCards(*port, printer_name, job, file, bounds, first);
    if (result == FeedResult::kDone) {
      DespoolTestHook("end-doc", cards - 1);
      delivered = true;
    } else if (result == FeedResult::kDeleted) {
      break;
    } else {
      Waiting(printer_name, job.id, "waiting for the port: the connection to the printer was lost");
      delivery = LoadDelivery(job.id);
      port.reset();
      backoff.Wait();
    }
  }
  ::close(file);
  if (gone) return false;
  if (delivered) {
    MarkFinished(job.id);
    DespoolTestHook("before-remove", cards - 1);
  }
  RemoveJob(job.id);
  return true;
}

}  // namespace

std::vector<std::uint64_t> WholeJob(int file) {
  const off_t size = ::lseek(file, 0, SEEK_END);
  return {0, static_cast<std::uint64_t>(size > 0 ? size : 0)};
}

int RunSpoolWorker(const std::string& printer_name, const CardSplitter& split) {
  if (!Db()) return 2;
  // A delivery record must outlive a power cut, not only a killed process.
  Db()->Exec("PRAGMA synchronous=FULL");
  for (;;) {
    {
      DespoolLock lock(printer_name);
      if (!lock.held()) return 0;  // another despooler has the queue
      if (!LoadPrinter(printer_name)) return 1;
      while (auto job = NextJob(printer_name)) {
        if (!DeliverJob(printer_name, *job, split)) {
          log::Error(printer_name, job->id, "the printer was removed; the job stays queued");
          return 1;
        }
      }
    }
    // A job queued while this run was ending found the lock taken; look
    // once more now that it is free.
    if (!NextJob(printer_name)) return 0;
  }
}

int RunSpoolWorker(const std::string& printer_name) {
  return RunSpoolWorker(printer_name, WholeJob);
}

bool DespoolerRunning(const std::string& printer) {
  DespoolLock probe(printer);
  return !probe.held();
}

}  // namespace platform::spooler
