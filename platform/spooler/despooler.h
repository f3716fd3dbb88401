// The printer's despooler: the body of `orvane spool-worker PRINTER`.
#pragma once

#include <string>

namespace platform::spooler {

// Sends the printer's queued jobs to its port, oldest first, until none is
// left: each through the port's language monitor with StartDocPort,
// WritePort (called again with the rest while the monitor takes less than
// offered) and EndDocPort. A job deleted meanwhile stops being fed and goes
// to EndDocPort at once; a job is removed when done. At most one despooler
// runs per printer (a lock); a second one returns at once. A job whose
// worker died stays queued and is sent again from its beginning.
// Returns 0 when the queue was worked off or another despooler has it,
// non-zero when the printer is unknown or its port cannot be reached.
int RunSpoolWorker(const std::string& printer_name);

}  // namespace platform::spooler
