// Waking whoever follows a printer's queue the moment it changes, instead
// of at its next poll: every change of a job (queued, status, removed) and
// of a stored printer value closes a signal file of the printer in the
// run-time directory, and a follower waits for that with inotify. Where
// inotify cannot be had the wait is a plain sleep, so following still works
// by polling.
#pragma once

#include <string>

#include "platform/base/types.h"

namespace platform::spooler {

void SignalQueueChange(const std::string& printer);

class QueueWatch {
 public:
  explicit QueueWatch(const std::string& printer);
  ~QueueWatch();
  QueueWatch(const QueueWatch&) = delete;
  QueueWatch& operator=(const QueueWatch&) = delete;

  // Returns when the printer's queue changed (true) or after max_ms
  // (false). A signal to the process ends it early too.
  bool Wait(DWORD max_ms);

 private:
  int fd_ = -1;
  std::string name_;  // the signal file's name in the run-time directory
};

}  // namespace platform::spooler
