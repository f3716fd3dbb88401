// What the printer has been given of a job, kept in the store as it
// happens, so a despooler that starts after another one died sends each
// card exactly once: the first card of the last try, the printer's card
// counter before it, the card being sent, and whether the port accepted
// every byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/types.h"

namespace platform::spooler {

struct Delivery {
  bool started = false;                    // a try began: the printer may have cards of it
  int first_card = 0;                      // the card the last try started with
  std::optional<std::int64_t> count_base;  // the printer's counter before that try
  int sending_card = -1;                   // the card whose bytes went last (-1: none yet)
  bool accepted = false;                   // the port took every byte of the job
  bool finished = false;                   // the printer finished the job
};

Delivery LoadDelivery(DWORD job);
// A try that starts with `first_card`, the counter read before it.
void BeginTry(DWORD job, int first_card, std::optional<std::int64_t> count_base);
void MarkSending(DWORD job, int card);
void MarkAccepted(DWORD job);
void MarkFinished(DWORD job);
// Drops the record with its job.
void ForgetDelivery(DWORD job);

// The line a job's waiting shows in the queue ("waiting for the port: ..."),
// empty when it is not waiting.
void SetJobStatusText(DWORD job, const std::string& text);
std::string JobStatusText(DWORD job);

// The card to send next after a despooler stopped in the middle of a try,
// given the printer's counter now (none when the printer cannot tell) and
// the number of cards in the job. `why` says how it was decided, for the
// job's log.
int ResumeCard(const Delivery& d, std::optional<std::int64_t> count_now, int cards,
               std::string* why);

}  // namespace platform::spooler
