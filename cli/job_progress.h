// Following one queued job until the printer has finished it: spooling,
// sending, printing, done; printer errors as they come, and Ctrl-C to cancel.
#pragma once

#include <string>

#include "platform/base/types.h"

namespace cli {

enum class JobOutcome { kDone, kCancelled, kFailed };

// Waits until the job has left the printer's queue. With `show` the state is
// drawn on one terminal line; printer errors are written to stderr either
// way. Ctrl-C deletes the job and waits for the printer to let it go.
JobOutcome WaitForJob(const std::string& printer, DWORD job_id, bool show);

}  // namespace cli
