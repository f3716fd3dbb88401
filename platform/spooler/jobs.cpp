// Jobs: a document is spooled to a file beside the database and queued when
// it ends, so it survives the process that printed it; the printer's
// despooler then sends it. With an output file the data goes there instead.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/spooler/job_delivery.h"
#include "platform/spooler/packer.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/queue_signal.h"
#include "platform/spooler/spooler.h"
#include "platform/store/database.h"

using platform::Fail;
using platform::spooler::OpenDoc;
using platform::spooler::PrinterHandle;
using platform::store::Db;
using platform::store::Statement;

namespace {

std::string Text(const WCHAR* s) { return platform::ToUtf8(s); }
// A null narrow string becomes empty, so an optional DOC_INFO_1A field can be bound as-is.
std::string Text(const char* s) { return s ? s : ""; }

// Uses USER when it is set and non-empty, then the passwd entry of the real uid, and "user" as a
// last resort.
std::string UserName() {
  if (const char* user = std::getenv("USER"); user && *user) return user;
  if (const passwd* pw = ::getpwuid(::getuid())) return pw->pw_name;
  return "user";
}

std::string MachineName() {
  // The buffer is zeroed and only sizeof host - 1 bytes are passed, so the last byte stays NUL
  // even if the name is cut short.
  char host[256] = {};
  return ::gethostname(host, sizeof host - 1) == 0 ? host : "localhost";
}

// A job with no row reads as JOB_STATUS_DELETED, so callers that test the deleted bits treat a
// removed job as deleted. Db() is not checked here; WritePrinter and EndDoc check it before
// calling.
DWORD JobStatus(DWORD job_id) {
  Statement s(Db()->handle(), "SELECT status FROM jobs WHERE id=?1");
  return s.Bind(1, std::int64_t{job_id}).Step() ? static_cast<DWORD>(s.Int(0)) : JOB_STATUS_DELETED;
}

// Shared by the wide and narrow StartDocPrinter. It validates the input, then, under the handle's
// mutex, inserts the job row, opens the file and stores the open document on the handle. It
// returns the job id, or 0 with the last error set.
template <class DocInfo>
DWORD StartDoc(HANDLE printer, DWORD level, BYTE* doc_info) {
  auto handle = platform::spooler::CheckHandle(printer);
  if (!handle) return 0;
  if (level != 1) return Fail(ERROR_INVALID_LEVEL), 0;
  if (!doc_info) return Fail(ERROR_INVALID_PARAMETER), 0;
  DocInfo in;
  // Only the struct is copied; its string pointers still point into the caller's memory for the
  // rest of this call.
  std::memcpy(&in, doc_info, sizeof in);
  std::lock_guard<std::mutex> lock(handle->mu);
  if (handle->doc) return Fail(ERROR_INVALID_PARAMETER), 0;  // one document at a time
  if (!platform::spooler::LoadPrinter(handle->name)) return 0;
  OpenDoc doc;
  // An empty output file name counts as none.
  doc.to_file = in.pOutputFile && *in.pOutputFile;
  std::string datatype = in.pDatatype && *in.pDatatype ? Text(in.pDatatype) : "RAW";
  auto* db = Db();
  if (!db) return 0;
  // queued=0 marks the job as still being written. owner_pid lets PruneAbandonedJobs,
  // JobBeingWritten and SetJobW tell whether its writer is still alive.
  Statement s(db->handle(),
              "INSERT INTO jobs(printer, document, datatype, output_file, user_name, machine, "
              "status, queued, submitted, owner_pid) VALUES(?1,?2,?3,?4,?5,?6,?7,0,?8,?9)");
  s.Bind(1, handle->name).Bind(2, Text(in.pDocName)).Bind(3, datatype);
  s.Bind(4, Text(in.pOutputFile)).Bind(5, UserName()).Bind(6, MachineName());
  s.Bind(7, std::int64_t{JOB_STATUS_SPOOLING})
      .Bind(8, platform::WallClockMs())
      .Bind(9, std::int64_t{::getpid()});
  if (!s.Run()) return Fail(platform::store::WriteFailure()), 0;
  doc.job_id = static_cast<DWORD>(db->LastInsertId());
  doc.path = doc.to_file ? Text(in.pOutputFile) : platform::spooler::SpoolFilePath(doc.job_id);
  doc.fd =
      ::open(doc.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, doc.to_file ? 0644 : 0600);
  // ENOENT maps to path not found and any other errno to access denied. The row just inserted is
  // removed so it does not linger as an unqueued job.
  if (doc.fd < 0) {
    DWORD code = errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
    platform::spooler::RemoveJob(doc.job_id, platform::spooler::JobEnd::kNotPrinted);
    return Fail(code), 0;
  }
  // Read before doc is moved into the handle.
  const bool to_file = doc.to_file;
  handle->doc = std::move(doc);
  // The despooler starts while the job is still being written, so its own
  // start is over by the time the job is queued (it waits for the job).
  if (!to_file) platform::spooler::StartDespooler(handle->name);
  return handle->doc->job_id;
}

// The handle with an open document, locked; null with the last error set.
struct DocLock {
  // The lock is held for the caller's whole call. An empty DocLock tests false.
  std::shared_ptr<PrinterHandle> handle;
  std::unique_lock<std::mutex> lock;
  explicit operator bool() const { return handle != nullptr; }
};

// On failure the local lock is released as the empty DocLock is returned.
DocLock LockDoc(HANDLE printer) {
  auto handle = platform::spooler::CheckHandle(printer);
  if (!handle) return {};
  std::unique_lock<std::mutex> lock(handle->mu);
  if (!handle->doc) return Fail(ERROR_SPL_NO_STARTDOC), DocLock{};
  return {std::move(handle), std::move(lock)};
}

// The caller holds handle.mu. Only a kept spool file is synced; output files and aborted spools
// are closed without it. Resetting doc lets a later StartDoc on the same handle go ahead.
void CloseDoc(PrinterHandle& handle, bool keep) {
  OpenDoc& doc = *handle.doc;
  if (keep && !doc.to_file) ::fdatasync(doc.fd);  // a queued job must survive a crash
  ::close(doc.fd);
  handle.doc.reset();
}

// Converts milliseconds to a UTC SYSTEMTIME. For example, ms = 1500 gives secs = 1 and
// wMilliseconds = 500.
SYSTEMTIME ToSystemTime(std::int64_t ms) {
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  ::gmtime_r(&secs, &tm);
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(tm.tm_year + 1900);
  t.wMonth = static_cast<WORD>(tm.tm_mon + 1);
  t.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  t.wDay = static_cast<WORD>(tm.tm_mday);
  t.wHour = static_cast<WORD>(tm.tm_hour);
  t.wMinute = static_cast<WORD>(tm.tm_min);
  t.wSecond = static_cast<WORD>(tm.tm_sec);
  t.wMilliseconds = static_cast<WORD>(ms % 1000);
  return t;
}

// Jobs still being spooled by a process that is gone can never end: they
// are removed, as the host removes the jobs of a program that died.
void PruneAbandonedJobs(const std::string& printer) {
  // Ids are collected first and removed after the SELECT has finished stepping, so no read is
  // still open while RemoveJob writes.
  std::vector<DWORD> abandoned;
  Statement s(Db()->handle(), "SELECT id, owner_pid FROM jobs WHERE printer=?1 AND queued=0");
  s.Bind(1, printer);
  while (s.Step())
    if (platform::spooler::ProcessGone(s.Int(1))) abandoned.push_back(static_cast<DWORD>(s.Int(0)));
  for (DWORD id : abandoned)
    platform::spooler::RemoveJob(id, platform::spooler::JobEnd::kNotPrinted);
}

}  // namespace

namespace platform::spooler {

// A pid of 0 or less counts as gone. Signal 0 only probes, and only ESRCH means gone, so a live
// process owned by another user (EPERM) counts as alive.
bool ProcessGone(std::int64_t pid) {
  return pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

// True when some other process that is still alive holds an unqueued job for this printer. Jobs of
// this process are skipped.
bool JobBeingWritten(const std::string& printer) {
  auto* db = Db();
  if (!db) return false;
  Statement s(db->handle(), "SELECT owner_pid FROM jobs WHERE printer=?1 AND queued=0");
  s.Bind(1, printer);
  while (s.Step()) {
    const std::int64_t owner = s.Int(0);
    if (owner != ::getpid() && !ProcessGone(owner)) return true;
  }
  return false;
}

// doc is copied because CloseDoc resets handle.doc. EndDocPrinter reaches this with the handle
// locked through LockDoc.
BOOL EndDoc(PrinterHandle& handle) {
  OpenDoc doc = *handle.doc;
  CloseDoc(handle, true);
  if (!Db()) return FALSE;
  // A document to a file is whole in its file: that is its printing.
  if (doc.to_file) {
    RemoveJob(doc.job_id, JobEnd::kPrinted);
    return TRUE;
  }
  // A deletion asked for while the job was spooling (SetJobW set DELETING) is carried out now.
  if (JobStatus(doc.job_id) & JOB_STATUS_DELETING) {
    RemoveJob(doc.job_id, JobEnd::kNotPrinted);
    return TRUE;
  }
  // Queued is on the disk before the caller hears it, as the spool file is.
  platform::store::SyncedCommits synced(*Db());
  // Only the SPOOLING bit is cleared, so PAUSED or DELETING set in the meantime stays. pages and
  // size come from StartPagePrinter and WritePrinter.
  Statement s(Db()->handle(),
              "UPDATE jobs SET status = status & ~?2, queued=1, pages=?3, size=?4 WHERE id=?1");
  s.Bind(1, std::int64_t{doc.job_id}).Bind(2, std::int64_t{JOB_STATUS_SPOOLING});
  s.Bind(3, std::int64_t{doc.pages}).Bind(4, static_cast<std::int64_t>(doc.size));
  if (!s.Run()) return Fail(platform::store::WriteFailure());
  SignalQueueChange(handle.name);
  StartDespooler(handle.name);
  return TRUE;
}

}  // namespace platform::spooler

extern "C" {

DWORD StartDocPrinterW(HANDLE printer, DWORD level, BYTE* doc_info) {
  return StartDoc<DOC_INFO_1W>(printer, level, doc_info);
}
DWORD StartDocPrinterA(HANDLE printer, DWORD level, BYTE* doc_info) {
  return StartDoc<DOC_INFO_1A>(printer, level, doc_info);
}

// pages is the number of StartPagePrinter calls.
BOOL StartPagePrinter(HANDLE printer) {
  auto doc = LockDoc(printer);
  if (!doc) return FALSE;
  ++doc.handle->doc->pages;
  return TRUE;
}

// Ends nothing itself; it only confirms that a document is open.
BOOL EndPagePrinter(HANDLE printer) { return LockDoc(printer) ? TRUE : FALSE; }

BOOL WritePrinter(HANDLE printer, const void* data, DWORD size, DWORD* written) {
  // Zeroed first so every failure reports nothing written.
  if (written) *written = 0;
  auto doc = LockDoc(printer);
  if (!doc) return FALSE;
  // A zero size with null data is allowed and writes nothing.
  if (!written || (size && !data)) return Fail(ERROR_INVALID_PARAMETER);
  OpenDoc& d = *doc.handle->doc;
  // A spooled job deleted or being deleted stops taking data. Output to a file is never checked.
  if (!d.to_file && Db() && (JobStatus(d.job_id) & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)))
    return Fail(ERROR_PRINT_CANCELLED);
  auto* p = static_cast<const BYTE*>(data);
  DWORD done = 0;
  // Loops over partial writes and retries EINTR. A result of 0 is treated as a failure, reporting
  // the bytes done so far.
  while (done < size) {
    ssize_t n = ::write(d.fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *written = done;
      return Fail(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
    }
    done += static_cast<DWORD>(n);
  }
  // Accumulated for EndDoc to store as the job's size.
  d.size += size;
  *written = size;
  return TRUE;
}

BOOL EndDocPrinter(HANDLE printer) {
  auto doc = LockDoc(printer);
  return doc ? platform::spooler::EndDoc(*doc.handle) : FALSE;
}

BOOL AbortPrinter(HANDLE printer) {
  auto doc = LockDoc(printer);
  if (!doc) return FALSE;
  DWORD job_id = doc.handle->doc->job_id;
  // No sync, since the file is about to go with its job.
  CloseDoc(*doc.handle, false);
  platform::spooler::RemoveJob(job_id, platform::spooler::JobEnd::kNotPrinted);
  return TRUE;
}

BOOL EnumJobsW(HANDLE printer, DWORD first_job, DWORD count, DWORD level, BYTE* buffer, DWORD size,
               DWORD* needed, DWORD* returned) {
  auto handle = platform::spooler::CheckHandle(printer);
  if (!handle) return FALSE;
  if (!needed || !returned) return Fail(ERROR_INVALID_PARAMETER);
  *returned = 0;
  if (level != 1) return Fail(ERROR_INVALID_LEVEL);
  auto* db = Db();
  if (!db) return FALSE;
  // Every enumeration first removes jobs whose writer died and makes sure the printer's despooler
  // is there.
  PruneAbandonedJobs(handle->name);
  platform::spooler::EnsureDespooler(handle->name);
  struct Row {
    DWORD id, status, pages;
    std::string document, datatype, user, machine, status_text;
    std::int64_t submitted;
  };
  std::vector<Row> rows;
  Statement s(db->handle(),
              "SELECT id, status, pages, document, datatype, user_name, machine, submitted "
              "FROM jobs WHERE printer=?1 ORDER BY id LIMIT ?2 OFFSET ?3");
  // first_job is an offset into the jobs ordered by id. With first_job = 2 and count = 3 the query
  // returns the 3rd to 5th jobs, given Positions 3, 4 and 5.
  s.Bind(1, handle->name).Bind(2, std::int64_t{count}).Bind(3, std::int64_t{first_job});
  while (s.Step())
    rows.push_back({static_cast<DWORD>(s.Int(0)), static_cast<DWORD>(s.Int(1)),
                    static_cast<DWORD>(s.Int(2)), s.Text(3), s.Text(4), s.Text(5), s.Text(6), "",
                    s.Int(7)});
  // A queue that could not be read is not an empty one.
  if (s.failed()) return Fail(ERROR_READ_FAULT);
  // Status texts are read only after the jobs query has finished stepping.
  for (Row& r : rows) r.status_text = platform::spooler::JobStatusText(r.id);
  BOOL ok = platform::spooler::PackInto(buffer, size, needed, rows.size() * sizeof(JOB_INFO_1W),
                                        [&](auto& p) {
                                          for (std::size_t i = 0; i < rows.size(); ++i) {
                                            const Row& r = rows[i];
                                            JOB_INFO_1W info{};
                                            info.JobId = r.id;
                                            info.pPrinterName = p.template Str<WCHAR>(handle->name);
                                            info.pMachineName = p.template Str<WCHAR>(r.machine);
                                            info.pUserName = p.template Str<WCHAR>(r.user);
                                            info.pDocument = p.template Str<WCHAR>(r.document);
                                            info.pDatatype = p.template Str<WCHAR>(r.datatype);
                                            // pStatus stays null when the job has no waiting text.
                                            if (!r.status_text.empty())
                                              info.pStatus = p.template Str<WCHAR>(r.status_text);
                                            info.Status = r.status;
                                            info.Priority = 1;
                                            info.Position = first_job + static_cast<DWORD>(i) + 1;
                                            info.TotalPages = r.pages;
                                            info.Submitted = ToSystemTime(r.submitted);
                                            p.Put(i, info);
                                          }
                                        });
  if (ok) *returned = static_cast<DWORD>(rows.size());
  return ok;
}

// Only level 0 commands. The job must belong to the printer of this handle, or the call fails with
// ERROR_INVALID_PARAMETER.
BOOL SetJobW(HANDLE printer, DWORD job_id, DWORD level, BYTE*, DWORD command) {
  auto handle = platform::spooler::CheckHandle(printer);
  if (!handle) return FALSE;
  if (level != 0) return Fail(ERROR_INVALID_LEVEL);
  auto* db = Db();
  if (!db) return FALSE;
  DWORD status = 0;
  bool queued = false;
  std::int64_t owner = 0;
  {
    // Read and let go before writing: a read left open would pin an old
    // snapshot and make the write fail instead of wait.
    Statement s(db->handle(),
                "SELECT status, queued, owner_pid FROM jobs WHERE id=?1 AND printer=?2");
    if (!s.Bind(1, std::int64_t{job_id}).Bind(2, handle->name).Step())
      return Fail(ERROR_INVALID_PARAMETER);
    status = static_cast<DWORD>(s.Int(0));
    queued = s.Int(1) != 0;
    owner = s.Int(2);
  }
  DWORD set = 0, clear = 0;
  switch (command) {
    case JOB_CONTROL_DELETE:
    case JOB_CONTROL_CANCEL: {
      // A job nobody is working on goes at once. One being printed stays
      // listed as deleting until its despooler lets go of it, so the
      // language monitor sees the deletion; one being spooled goes when its
      // writer ends the document.
      bool printing =
          (status & JOB_STATUS_PRINTING) && platform::spooler::DespoolerRunning(handle->name);
      // An unqueued job counts as spooling only while its writer process is alive; one whose
      // writer died is removed at once.
      bool spooling = !queued && !platform::spooler::ProcessGone(owner);
      if (!printing && !spooling) {
        platform::spooler::RemoveJob(job_id, platform::spooler::JobEnd::kNotPrinted);
        return TRUE;
      }
      set = JOB_STATUS_DELETING;
      break;
    }
    // Only sets the flag; the job stays queued.
    case JOB_CONTROL_SENT_TO_PRINTER: set = JOB_STATUS_PRINTED; break;
    case JOB_CONTROL_PAUSE: set = JOB_STATUS_PAUSED; break;
    case JOB_CONTROL_RESUME: clear = JOB_STATUS_PAUSED; break;
    default: return Fail(ERROR_INVALID_PARAMETER);
  }
  // One statement sets then clears: (status | set) & ~clear. A pause gives set = PAUSED and clear
  // = 0; a resume gives set = 0 and clear = PAUSED.
  Statement u(db->handle(), "UPDATE jobs SET status = (status | ?2) & ~?3 WHERE id=?1");
  u.Bind(1, std::int64_t{job_id}).Bind(2, std::int64_t{set}).Bind(3, std::int64_t{clear});
  if (!u.Run()) return Fail(platform::store::WriteFailure());
  platform::spooler::SignalQueueChange(handle->name);
  // A resumed job may be all that is queued: the despooler skipped it.
  if (command == JOB_CONTROL_RESUME && queued) platform::spooler::StartDespooler(handle->name);
  return TRUE;
}

}  // extern "C"
