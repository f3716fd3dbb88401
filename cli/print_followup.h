// What `orvane print` does around a queued card: make sure the printer can
// be reached (the default device model is started on demand), then follow
// the job until the card is out and say where its pictures are.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// The printer's port name, empty when it cannot be read.
std::string PortOfPrinter(const std::u16string& printer);

// Starts the default device model when it is the printer's port. False with
// a message when it cannot be started.
bool EnsurePrinterReachable(const std::u16string& printer, std::string* error);

// The number of the device model's newest card picture when it is the
// printer's port, else 0; taken before a job so that its cards can be told.
int NewestSimCard(const std::u16string& printer);

// Follows a queued job. Without `wait` it only says the job is queued. Once
// the cards are out it counts and lists the device model's pictures of the
// job's own cards (the model names the job of each card) numbered above
// `cards_before`. Returns the exit status: 0 once the cards are out, 1 when
// the printer went with the job, 130 when it was cancelled.
int FollowQueuedCard(const std::u16string& printer, std::uint32_t job_id, bool wait,
                     int cards_before);

}  // namespace cli
