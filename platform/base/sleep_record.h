// The process's sleeps written down for a benchmark, so the printer's own
// waits can be told apart from everything else between a command and the
// card's last byte. Nothing is recorded unless ORVANE_SLEEP_RECORD names a
// file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/clock.h"

namespace platform {

// While one lives, this thread's sleeps are the printer's: the waits its
// protocol asks for, which the language monitor takes inside a port call.
class PrinterWaits {
 public:
  PrinterWaits();
  ~PrinterWaits();
  PrinterWaits(const PrinterWaits&) = delete;
  PrinterWaits& operator=(const PrinterWaits&) = delete;
  static bool Active();
};

// Sleeps as `inner` does and appends each sleep to the file `fd` as one
// line "START_US MS WHOSE": when it began, in microseconds of the system's
// monotonic clock, its length, and "printer" inside PrinterWaits, else
// "ours". Timed waits are passed on unrecorded.
class SleepRecordingClock final : public Clock {
 public:
  SleepRecordingClock(Clock& inner, int fd) : inner_(inner), fd_(fd) {}
  std::uint64_t NowMs() override { return inner_.NowMs(); }
  void SleepMs(DWORD ms) override;
  bool WaitFor(const std::function<bool()>& try_acquire, DWORD timeout_ms) override {
    return inner_.WaitFor(try_acquire, timeout_ms);
  }

 private:
  Clock& inner_;
  int fd_;
};

// One recorded sleep, as read back from the file.
struct RecordedSleep {
  std::int64_t start_us = 0;
  std::uint32_t ms = 0;
  bool printer = false;
};
// Parses one line of the file; false for a line that is not one.
bool ParseRecordedSleep(const std::string& line, RecordedSleep* sleep);

// With ORVANE_SLEEP_RECORD set, puts a recording clock over the system
// clock in force for the rest of the process; otherwise does nothing.
void RecordSleepsFromEnvironment();

}  // namespace platform
