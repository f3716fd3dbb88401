#include "langmon/monitor/job_queue.h"

#include <cstring>

#include "langmon/services/spooler_calls.h"
#include "platform/spooler/spooler.h"

namespace langmon {

CPrintJob::~CPrintJob() = default;

std::vector<std::uint32_t> CPrintJob::EnumerateJobs(std::uint32_t count) {
  if (!printer_) return {};
  DWORD needed = 0;
  DWORD returned = 0;
  Spooler().EnumJobs(printer_, 0, count, nullptr, 0, &needed, &returned);
  if (needed == 0) return {};
  buffer_.assign(needed, 0);
  if (!Spooler().EnumJobs(printer_, 0, count, buffer_.data(), needed, &needed, &returned)) {
    return {};
  }
  std::vector<std::uint32_t> status;
  for (DWORD i = 0; i < returned && (i + 1) * sizeof(JOB_INFO_1W) <= buffer_.size(); ++i) {
    JOB_INFO_1W info;
    std::memcpy(&info, buffer_.data() + i * sizeof(JOB_INFO_1W), sizeof info);
    status.push_back(info.Status);
  }
  return status;
}

bool CPrintJob::IsFirstJobCancelling() {
  std::vector<std::uint32_t> jobs = EnumerateJobs(1);
  return !jobs.empty() && (jobs[0] & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) != 0;
}

bool CPrintJob::HasSeveralJobs() { return EnumerateJobs(2).size() >= 2; }

}  // namespace langmon
