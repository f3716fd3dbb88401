// Looks at the printer's queue from inside the monitor: whether the user
// deleted the job being printed, and whether more jobs wait.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/types.h"

namespace langmon {

class CPrintJob {
 public:
  explicit CPrintJob(HANDLE printer) : printer_(printer) {}
  CPrintJob(const CPrintJob&) = delete;
  CPrintJob& operator=(const CPrintJob&) = delete;
  virtual ~CPrintJob();

  // The status words of the first count jobs (level 1); empty when the
  // queue is empty or cannot be read.
  std::vector<std::uint32_t> EnumerateJobs(std::uint32_t count);
  bool IsFirstJobCancelling();
  bool HasSeveralJobs();

 private:
  HANDLE printer_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace langmon
