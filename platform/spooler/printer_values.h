// What a status reader needs beyond GetPrinterData: a stored value with the
// time it was stored, a question put to the printer itself (never answered
// from stored values), and which job has the port. A job printing or waiting
// to print has the port before any status read: while one does, reads do not
// open the port and answer ERROR_BUSY, and the stored values (which the
// job's status polls keep current) are the way to learn the state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace platform::spooler {

struct StoredValue {
  DWORD type = 0;
  std::vector<BYTE> bytes;
  std::int64_t stored_at_ms = 0;  // ms since the epoch; 0 when not known
};
// The value as stored for the printer, without asking anybody.
std::optional<StoredValue> ReadStoredValue(const std::string& printer, const std::string& name);

// The job that holds or waits for the port: the oldest queued job, not
// paused, of any printer on that port; nullopt when there is none.
struct PortJobState {
  DWORD job_id = 0;
  std::string printer;
  DWORD status = 0;         // JOB_STATUS_*
  std::string status_text;  // why it waits, when the despooler said
};
std::optional<PortJobState> JobWantingPort(const std::string& port_name);

// The printer's own answer for a value of its language monitor's
// vocabulary. error is ERROR_SUCCESS with the bytes; ERROR_BUSY without
// touching the port when a job has it (or another reader holds it);
// ERROR_FILE_NOT_FOUND when the name is none the monitor answers; else why
// the port or the printer failed.
struct PrinterAnswer {
  DWORD error = 0;
  std::vector<BYTE> bytes;
};
PrinterAnswer AskPrinter(const std::string& printer, const std::string& name);

}  // namespace platform::spooler
