// How jobs left the queue. The queue lists only the jobs in it, so to a
// program following a job (a waiting `orvane print`, an IPP job) a job that
// was deleted between two of its looks would look printed. Each job's
// ending is written with its removal and kept for a day.
#pragma once

#include <optional>

#include "platform/base/types.h"
#include "platform/store/database.h"

namespace platform::spooler {

enum class JobEnd { kPrinted, kNotPrinted };

// Writes the ending of a job that leaves the queue, in the caller's
// transaction; endings older than a day go. False when it cannot be written.
bool RecordJobEnd(store::Connection& db, DWORD job, JobEnd end);

// How a job ended; none while it is queued, or when the store has no record
// of it (no such job, or it ended over a day ago).
std::optional<JobEnd> JobEnding(DWORD job);

}  // namespace platform::spooler
