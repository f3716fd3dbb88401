// Following one queued job until the printer has finished it: spooling,
// sending, printing, done; printer errors as they come, and Ctrl-C to cancel.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

enum class JobOutcome { kDone, kCancelled, kFailed };

// Waits until the job has left the printer's queue. With `show` the state is
// drawn on one terminal line; printer errors and the port or printer the
// despooler waits for are written to stderr either way, and waiting goes
// on: a queued job is tried until it prints. Ctrl-C deletes the job and
// waits for the printer to let it go. kFailed only when the printer cannot
// be opened or was removed with the job.
JobOutcome WaitForJob(const std::string& printer, std::uint32_t job_id, bool show);

}  // namespace cli
