/*
 * Asks the port for the first one or two queue status words. It uses them to tell whether the
 * first job is being deleted or whether a second job waits.
 */
#include "langmon/monitor/job_queue.h"

#include "platform/spooler/spooler.h"

namespace langmon {

CPrintJob::~CPrintJob() = default;

std::vector<std::uint32_t> CPrintJob::EnumerateJobs(std::uint32_t count) {
  return port_.QueueJobStates(count);
}

bool CPrintJob::IsFirstJobCancelling() {
  std::vector<std::uint32_t> jobs = EnumerateJobs(1);
  // An empty or unreadable queue counts as not cancelling.
  return !jobs.empty() && (jobs[0] & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) != 0;
}

bool CPrintJob::HasSeveralJobs() { return EnumerateJobs(2).size() >= 2; }

}  // namespace langmon
