// One replaceable clock for every sleep, time-out and tick count. Tests swap in
// a ManualClock so rules such as "wait 5000 ms" run exactly and at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/base/types.h"

extern "C" {
// Milliseconds since an arbitrary start, wrapping at 2^32 like the host's.
DWORD GetTickCount();
void Sleep(DWORD ms);
}

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t NowMs() = 0;
  virtual void SleepMs(DWORD ms) = 0;
  // Calls try_acquire until it returns true or timeout_ms have passed on this
  // clock. INFINITE waits for ever.
  virtual bool WaitFor(const std::function<bool()>& try_acquire, DWORD timeout_ms) = 0;
};

// The system's monotonic clock.
class SystemClock final : public Clock {
 public:
  std::uint64_t NowMs() override;
  void SleepMs(DWORD ms) override;
  bool WaitFor(const std::function<bool()>& try_acquire, DWORD timeout_ms) override;
};

// A clock that moves only when told or when somebody sleeps on it. A timed
// wait that cannot be satisfied at once advances the clock by its whole
// time-out and tries once more, as if the waiter had slept that long.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::uint64_t start_ms = 0) : now_(start_ms) {}
  std::uint64_t NowMs() override { return now_.load(); }
  void SleepMs(DWORD ms) override;
  bool WaitFor(const std::function<bool()>& try_acquire, DWORD timeout_ms) override;

  void Advance(std::uint64_t ms) { now_ += ms; }
  // Every sleep and every timed wait that ran out, in order.
  std::vector<DWORD> Sleeps() const;
  std::uint64_t TotalSlept() const;
  // Called after each sleep with its length (from the sleeping thread), so a
  // test can change the world between two polls.
  void OnSleep(std::function<void(DWORD)> hook);

 private:
  std::atomic<std::uint64_t> now_;
  mutable std::mutex mu_;
  std::vector<DWORD> sleeps_;
  std::function<void(DWORD)> hook_;
};

// The clock in force for the process.
Clock& CurrentClock();
// Test hook: replaces the process clock; nullptr restores the system clock.
// The caller keeps the clock alive while it is installed.
void SetClockForTesting(Clock* clock);

// The time of day in ms since the epoch, for what is stored and outlives the
// process (when a job was submitted or ended, when a value was stored); the
// Clock above is for waits.
std::int64_t WallClockMs();

// Installs a clock for the lifetime of a scope.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock) { SetClockForTesting(&clock); }
  ~ScopedClock() { SetClockForTesting(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace platform
