#include "cli/job_progress.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "cli/printer_error_news.h"
#include "cli/spooler_access.h"
#include "platform/base/clock.h"
#include "platform/spooler/queue_signal.h"
#include "platform/spooler/spooler.h"

namespace cli {
namespace {

// The queue wakes the wait when it changes; this is only the fall-back.
constexpr std::uint32_t kLookAgainMs = 1000;

volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) { g_interrupted = 1; }

struct JobState {
  bool present = false;
  std::uint32_t status = 0;
  std::string note;  // why the despooler waits, from the queue
};

// The job as the queue lists it; none when the queue cannot be read now
// (the caller looks again: a failed read is not a finished job).
std::optional<JobState> FindJob(const OpenedPrinter& printer, std::uint32_t job_id) {
  const auto jobs = ReadQueue(printer);
  if (!jobs) return std::nullopt;
  for (const QueuedJob& job : *jobs)
    if (job.id == job_id) return JobState{true, job.status, job.note};
  return JobState{};
}

// A stored status value as a number; none when it is missing.
std::optional<long> StoredNumber(const OpenedPrinter& printer, const std::string& name) {
  const std::optional<std::string> text = ReadShortText(printer, name);
  if (!text) return std::nullopt;
  char* end = nullptr;
  long number = std::strtol(text->c_str(), &end, 10);
  if (end == text->c_str()) return std::nullopt;
  return number;
}

const char* Phase(std::uint32_t status) {
  if (status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) return "cancelling";
  if (status & JOB_STATUS_PRINTING) return "sending and printing";
  if (status & JOB_STATUS_SPOOLING) return "spooling";
  return "waiting for the printer";
}

}  // namespace

JobOutcome WaitForJob(const std::string& printer_name, std::uint32_t job_id, bool show) {
  std::optional<OpenedPrinter> opened = OpenedPrinter::Open(printer_name, Access::kAdminister);
  if (!opened) return JobOutcome::kFailed;
  const OpenedPrinter& printer = *opened;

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
      DeleteJob(printer, job_id);
      cancel_sent = true;
    }
    if (auto news = errors.Next(StoredNumber(printer, "PrinterError"),
                                StoredNumber(printer, "DeviceError"), !shown_note.empty())) {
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
  opened.reset();
  if (show) std::cout << "\r\x1b[K" << std::flush;
  if (cancel_sent || seen_cancel) return JobOutcome::kCancelled;
  // Jobs go with their printer: removed before the job went, nothing printed.
  if (!PrinterExists(printer_name)) {
    std::cerr << "orvane print: job " << job_id << " was not printed: the printer \""
              << printer_name << "\" was removed\n";
    return JobOutcome::kFailed;
  }
  // A job deleted between two looks at the queue left it as a printed one
  // does: the store says which it was.
  if (JobPrinted(job_id) == false) return JobOutcome::kCancelled;
  return JobOutcome::kDone;
}

}  // namespace cli
