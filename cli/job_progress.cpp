#include "cli/job_progress.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

#include "cli/printer_error_news.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/spooler/queue_signal.h"
#include "platform/spooler/spooler.h"

namespace cli {
namespace {

// The queue wakes the wait when it changes; this is only the fall-back.
constexpr DWORD kLookAgainMs = 1000;

volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) { g_interrupted = 1; }

struct JobState {
  bool present = false;
  DWORD status = 0;
  std::string note;  // why the despooler waits, from the queue
};

// The job as the queue lists it; none when the queue cannot be read now
// (the caller looks again: a failed read is not a finished job).
std::optional<JobState> FindJob(HANDLE printer, DWORD job_id) {
  DWORD needed = 0, returned = 0;
  std::vector<BYTE> buffer;
  // The list may grow between the size query and the read (a job's status
  // line changes): ask again with the new size.
  for (int tries = 0;; ++tries) {
    buffer.resize(needed);
    if (EnumJobsW(printer, 0, 0xFFFFFFFF, 1, needed ? buffer.data() : nullptr, needed, &needed,
                  &returned))
      break;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || tries >= 10) return std::nullopt;
  }
  if (needed == 0) return JobState{};
  auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i)
    if (jobs[i].JobId == job_id)
      return JobState{true, jobs[i].Status,
                      jobs[i].pStatus ? platform::ToUtf8(jobs[i].pStatus) : ""};
  return JobState{};
}

bool PrinterExists(const std::u16string& name) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(name.c_str(), &h, nullptr)) return false;
  ClosePrinter(h);
  return true;
}

// A stored status value as a number; none when it is missing.
std::optional<long> StoredNumber(HANDLE printer, const char16_t* name) {
  BYTE data[64] = {};
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(printer, name, &type, data, sizeof data - 1, &needed) != ERROR_SUCCESS)
    return std::nullopt;
  char* end = nullptr;
  long value = std::strtol(reinterpret_cast<const char*>(data), &end, 10);
  if (end == reinterpret_cast<const char*>(data)) return std::nullopt;
  return value;
}

const char* Phase(DWORD status) {
  if (status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) return "cancelling";
  if (status & JOB_STATUS_PRINTING) return "sending and printing";
  if (status & JOB_STATUS_SPOOLING) return "spooling";
  return "waiting for the printer";
}

}  // namespace

JobOutcome WaitForJob(const std::string& printer_name, DWORD job_id, bool show) {
  std::u16string name = platform::ToWide(printer_name);
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  if (!OpenPrinterW(name.c_str(), &printer, &access)) return JobOutcome::kFailed;

  g_interrupted = 0;
  auto previous = std::signal(SIGINT, OnInterrupt);
  bool cancel_sent = false, seen_cancel = false;
  PrinterErrorNews errors;
  std::string last_line, shown_note;
  platform::spooler::QueueWatch queue(printer_name);
  for (;;) {
    std::optional<JobState> found = FindJob(printer, job_id);
    if (!found) {
      Sleep(200);
      continue;
    }
    const JobState& job = *found;
    if (!job.present) break;
    seen_cancel |= (job.status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) != 0;
    // A port or printer the despooler waits for is not the end of the job:
    // it is tried again until it prints, so say so and keep waiting.
    std::string note = seen_cancel ? "" : job.note;
    if (note.empty() && (job.status & JOB_STATUS_ERROR) && !seen_cancel)
      note = "waiting for the port";
    if (note != shown_note) {
      if (!note.empty()) {
        if (show) std::cout << "\n";
        std::cerr << "Job " << job_id << ": " << note
                  << " (it is tried again until it prints; Ctrl-C cancels it)\n";
      }
      shown_note = note;
    }
    if (g_interrupted && !cancel_sent) {
      SetJobW(printer, job_id, 0, nullptr, JOB_CONTROL_DELETE);
      cancel_sent = true;
    }
    if (auto news = errors.Next(StoredNumber(printer, u"PrinterError"),
                                StoredNumber(printer, u"DeviceError"), !shown_note.empty())) {
      if (show) std::cout << "\n";
      std::cerr << *news << "\n";
    }
    if (show) {
      std::string line = std::string("Job ") + std::to_string(job_id) + ": " +
                         (shown_note.empty() ? Phase(job.status) : shown_note);
      if (line != last_line) std::cout << "\r" << line << "\x1b[K" << std::flush;
      last_line = line;
    }
    queue.Wait(kLookAgainMs);
  }
  std::signal(SIGINT, previous);
  ClosePrinter(printer);
  if (show) std::cout << "\r\x1b[K" << std::flush;
  if (cancel_sent || seen_cancel) return JobOutcome::kCancelled;
  // Jobs go with their printer: removed before the job went, nothing printed.
  if (!PrinterExists(name)) {
    std::cerr << "orvane print: job " << job_id << " was not printed: the printer \""
              << printer_name << "\" was removed\n";
    return JobOutcome::kFailed;
  }
  return JobOutcome::kDone;
}

}  // namespace cli
