// A printer's queue as the spooler reports it to any process.
#pragma once

#include <sys/types.h>

#include <string>

namespace e2e {

struct QueueState {
  int jobs = 0;           // -1 when the printer or its queue cannot be read
  bool spooling = false;  // a job is still being written
  std::string note;       // why the first job waits, as the queue shows it
};

QueueState QueueOf(const std::string& printer);

// The process holding the printer's despool lock (the despooler itself,
// under its keeper), from the kernel's lock list; 0 when none holds it.
pid_t DespoolerProcess(const std::string& printer);
// The parent of a process; 0 when it is gone.
pid_t ParentOf(pid_t pid);

// Polls until the queue holds `jobs` jobs and none is being written, for up
// to max_ms.
bool WaitQueued(const std::string& printer, int jobs, int max_ms);

}  // namespace e2e
