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
#include "platform/spooler/despool_steps.h"
#include "platform/spooler/despool_test_hook.h"
#include "platform/spooler/job_delivery.h"
#include "platform/spooler/monitor_loader.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/queue_signal.h"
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
// How long a despooler waits for the queue's notification before it looks
// again: a staying one whether to stay, one started with a job whether its
// writer still writes (it died, or there is no notification).
constexpr DWORD kLookAgainMs = 1000;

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

std::optional<SpoolJob> NextJob(const std::string& printer) {
  Statement s(Db()->handle(),
              "SELECT id, document, datatype FROM jobs WHERE printer=?1 AND queued=1 "
              "AND (status & ?2) = 0 ORDER BY id LIMIT 1");
  if (!s.Bind(1, printer).Bind(2, std::int64_t{JOB_STATUS_PAUSED}).Step()) return std::nullopt;
  return SpoolJob{static_cast<DWORD>(s.Int(0)), s.Text(1), s.Text(2)};
}

std::string PortProblem(DWORD error) {
  return std::string("waiting for the port: ") + ErrorText(error);
}

// The first card to send of a job an earlier try left unfinished, from
// what the printer counted once it printed what it holds (0 for a job not
// tried yet, once the printer is clear). False (with what the job waits
// for) when the port or the printer cannot say now.
bool CardToSendAgain(const PortSession& port, const std::string& printer, const SpoolJob& job,
                     const Delivery& delivery, int cards, int* first, std::string* wait_for) {
  std::optional<std::int64_t> count;
  switch (Settle(port, printer, job, &count, wait_for)) {
    case Settled::kPortTrouble: *wait_for = PortProblem(GetLastError()); return false;
    case Settled::kPrinterError: return false;
    case Settled::kCounted:
    case Settled::kUnknown: break;
  }
  if (!delivery.started) return true;  // a new job: nothing of it went yet
  std::string why;
  *first = ResumeCard(delivery, count, cards, &why);
  (count ? log::Info : log::Warning)(printer, job.id, "sending again: " + why);
  return true;
}

// Sends a job until the printer has every card of it once, whatever an
// earlier despooler of it left behind. False only when the printer is gone.
bool DeliverJob(const std::string& printer_name, const SpoolJob& job, const CardSplitter& split) {
  int file = ::open(SpoolFilePath(job.id).c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    log::Error(printer_name, job.id, "the job's spool file is gone; the job is removed");
    RemoveJob(job.id, JobEnd::kNotPrinted);
    return true;
  }
  const std::vector<std::uint64_t> bounds = split(file);
  const int cards = static_cast<int>(bounds.size()) - 1;
  Delivery delivery = LoadDelivery(job.id);
  Backoff backoff;
  bool delivered = delivery.finished, gone = false;
  bool counted = false;  // the printer had counted every card of it already
  if (delivered) log::Info(printer_name, job.id, "the printer had finished the job already");
  while (!delivered) {
    if (JobDeleted(job.id)) break;
    auto printer = LoadPrinter(printer_name);
    if (!printer) {
      gone = true;
      break;
    }
    auto port = PortSession::Open(printer->name, printer->port, kJobPortWaitMs);
    if (!port) {
      Waiting(printer_name, job.id, PortProblem(GetLastError()));
      backoff.Wait();
      continue;
    }
    int first = 0;
    // A printer left in error may still hold cards of an earlier job, which
    // print once it is cleared: this job's counter is read after that.
    if (delivery.started || !StoredDeviceError(printer_name).empty()) {
      std::string wait_for;
      if (!CardToSendAgain(*port, printer_name, job, delivery, cards, &first, &wait_for)) {
        Waiting(printer_name, job.id, wait_for);
        port.reset();
        backoff.Wait();
        continue;
      }
      if (first >= cards) {
        counted = true;
        break;
      }
    }
    BeginTry(job.id, first, ReadCardCount(*port));
    delivery = LoadDelivery(job.id);
    DespoolTestHook("before-send", first);
    std::string trouble;
    FeedResult result = SendCards(*port, printer_name, job, file, bounds, first, &trouble);
    if (result == FeedResult::kDone) {
      DespoolTestHook("end-doc", cards - 1);
      delivered = true;
    } else if (result == FeedResult::kDeleted) {
      break;
    } else {
      Waiting(printer_name, job.id, "waiting for the port: " + trouble);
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
  RemoveJob(job.id, delivered || counted ? JobEnd::kPrinted : JobEnd::kNotPrinted);
  return true;
}

}  // namespace

std::vector<std::uint64_t> WholeJob(int file) {
  const off_t size = ::lseek(file, 0, SEEK_END);
  return {0, static_cast<std::uint64_t>(size > 0 ? size : 0)};
}

int RunSpoolWorker(const std::string& printer_name, const CardSplitter& split,
                   const std::function<bool()>& stay) {
  // Delivery records reach the disk as each step commits (job_delivery);
  // the rest (job states, the values the monitor stores at every status
  // poll) need not wait for it.
  if (!Db()) return 2;
  // Watched before the queue is read: a job queued between the read and the
  // wait still wakes the wait. Only a despooler that stays, or waits for a
  // job being written, needs a watch.
  std::optional<QueueWatch> watch;
  if (stay()) watch.emplace(printer_name);
  for (;;) {
    {
      DespoolLock lock(printer_name);
      if (!lock.held()) return 0;  // another despooler has the queue
      for (;;) {
        if (!LoadPrinter(printer_name)) return 1;
        while (auto job = NextJob(printer_name)) {
          if (!DeliverJob(printer_name, *job, split)) {
            log::Error(printer_name, job->id, "the printer was removed; the job stays queued");
            return 1;
          }
        }
        const bool staying = stay();
        // Started when a job began: it is sent the moment it is queued.
        if (!staying && !JobBeingWritten(printer_name)) break;
        if (!watch) {
          watch.emplace(printer_name);
          continue;  // watching now: look once more before the wait
        }
        watch->Wait(kLookAgainMs);
      }
    }
    // A job queued while this run was ending found the lock taken; look
    // once more now that it is free.
    if (!NextJob(printer_name)) return 0;
  }
}

int RunSpoolWorker(const std::string& printer_name, const CardSplitter& split) {
  return RunSpoolWorker(printer_name, split, [] { return false; });
}

int RunSpoolWorker(const std::string& printer_name) {
  return RunSpoolWorker(printer_name, WholeJob);
}

bool DespoolerRunning(const std::string& printer) {
  DespoolLock probe(printer);
  return !probe.held();
}

}  // namespace platform::spooler
