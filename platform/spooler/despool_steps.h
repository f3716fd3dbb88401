// The despooler's steps on a printer's open port, and the job's state in
// the queue as they change it: the document start, the cards fed through
// the monitor's WritePort with the delivery record kept as they go, the
// printer's card counter, and the check of what an earlier try left in the
// printer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/spooler/monitor_loader.h"

namespace platform::spooler {

struct SpoolJob {
  DWORD id;
  std::string document, datatype;
};

// Whether the job was deleted (or is gone from the queue).
bool JobDeleted(DWORD id);
// The job waits for its port or printer: the queue shows why, the job log
// says it once. Going clears that when the job is on its way.
void Waiting(const std::string& printer, DWORD job, const std::string& why);
void Going(const std::string& printer, DWORD job);

// A decimal answer of the monitor's "CardCount"; none when the printer
// did not give one (a one-way port, no answer, a status text instead).
std::optional<std::int64_t> ReadCardCount(const PortSession& port);

// The printer's error number as its last status poll stored it; empty when
// there was none (or no poll).
std::string StoredDeviceError(const std::string& printer);

// What the printer holds of an earlier try, once it has printed it: an
// empty document lets the monitor wait until the printer stops printing,
// then the counter is read. `printer_error` is set when the printer is in
// error (its held cards print only once it is cleared).
enum class Settled { kCounted, kUnknown, kPortTrouble, kPrinterError };
Settled Settle(const PortSession& port, const std::string& printer, const SpoolJob& job,
               std::optional<std::int64_t>* count, std::string* printer_error);

// One try: the cards from `first` on (`bounds` as a CardSplitter gives
// them) in one document. The card being sent and the whole job's
// acceptance are recorded as they happen; `trouble` says why a try ended
// with port trouble.
enum class FeedResult { kDone, kDeleted, kPortTrouble };
FeedResult SendCards(const PortSession& port, const std::string& printer, const SpoolJob& job,
                     int file, const std::vector<std::uint64_t>& bounds, int first,
                     std::string* trouble);

}  // namespace platform::spooler
