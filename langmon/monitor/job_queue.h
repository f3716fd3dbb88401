// Looks at the printer's queue from inside the monitor: whether the user
// deleted the job being printed, and whether more jobs wait.
#pragma once

#include <cstdint>
#include <vector>

#include "langmon/services/port_services.h"

namespace langmon {

class CPrintJob {
 public:
  explicit CPrintJob(PortServices& port) : port_(port) {}
  CPrintJob(const CPrintJob&) = delete;
  CPrintJob& operator=(const CPrintJob&) = delete;
  virtual ~CPrintJob();

  // The status words of the first count jobs; empty when the queue is
  // empty or cannot be read.
  std::vector<std::uint32_t> EnumerateJobs(std::uint32_t count);
  bool IsFirstJobCancelling();
  bool HasSeveralJobs();

 private:
  PortServices& port_;
};

}  // namespace langmon
