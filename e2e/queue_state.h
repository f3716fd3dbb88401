// A printer's queue as the spooler reports it to any process.
#pragma once

#include <string>

namespace e2e {

struct QueueState {
  int jobs = 0;           // -1 when the printer cannot be opened
  bool spooling = false;  // a job is still being written
};

QueueState QueueOf(const std::string& printer);

// Polls until the queue holds `jobs` jobs and none is being written, for up
// to max_ms.
bool WaitQueued(const std::string& printer, int jobs, int max_ms);

}  // namespace e2e
