/*
 * Gives the process one clock for tick counts, sleeps and timed waits: a system clock on the
 * steady clock, or a ManualClock that tests install through an atomic pointer. CurrentClock falls
 * back to the system clock whenever no clock is installed. GetTickCount and Sleep both go through
 * CurrentClock, so installing a ManualClock redirects every tick count and sleep in the process.
 * ManualClock records each sleep under its mutex and calls the test hook only after releasing it.
 */
#include "platform/base/clock.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {

SystemClock g_system_clock;
// Null means the system clock; CurrentClock loads this on every call, so a clock installed or
// removed from another thread takes effect at the next call.
std::atomic<Clock*> g_clock{nullptr};

}  // namespace

std::uint64_t SystemClock::NowMs() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::SleepMs(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool SystemClock::WaitFor(const std::function<bool()>& try_acquire, DWORD timeout_ms) {
  const std::uint64_t start = NowMs();
  // Waits here are short (a port mutex, a lock file); polling keeps the
  // primitives simple and works for objects shared between processes too.
  for (;;) {
    if (try_acquire()) return true;
    // Unsigned subtraction on the monotonic count: with start 100 and timeout_ms 5, a failed try
    // at NowMs 105 returns false, else the loop polls again after 1 ms.
    if (timeout_ms != INFINITE && NowMs() - start >= timeout_ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void ManualClock::SleepMs(DWORD ms) {
  now_ += ms;
  std::function<void(DWORD)> hook;
  {
    std::lock_guard<std::mutex> lock(mu_);
    sleeps_.push_back(ms);
    // The hook is copied under the lock and called after it is released, so a hook may call
    // Sleeps, TotalSlept or OnSleep without deadlocking on the non-recursive mutex.
    hook = hook_;
  }
  if (hook) hook(ms);
}

bool ManualClock::WaitFor(const std::function<bool()>& try_acquire, DWORD timeout_ms) {
  if (try_acquire()) return true;
  if (timeout_ms == INFINITE) {
    // Only another thread can satisfy an endless wait; let it run.
    while (!try_acquire()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }
  // A time-out of 0 retries once without recording a sleep; a time-out of 5000 advances the clock
  // by 5000 and records 5000.
  if (timeout_ms > 0) SleepMs(timeout_ms);
  return try_acquire();
}

std::vector<DWORD> ManualClock::Sleeps() const {
  std::lock_guard<std::mutex> lock(mu_);
  return sleeps_;
}

std::uint64_t ManualClock::TotalSlept() const {
  std::lock_guard<std::mutex> lock(mu_);
  std::uint64_t total = 0;
  for (DWORD s : sleeps_) total += s;
  return total;
}

void ManualClock::OnSleep(std::function<void(DWORD)> hook) {
  std::lock_guard<std::mutex> lock(mu_);
  hook_ = std::move(hook);
}

Clock& CurrentClock() {
  Clock* c = g_clock.load();
  return c ? *c : g_system_clock;
}

void SetClockForTesting(Clock* clock) { g_clock.store(clock); }

std::int64_t WallClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace platform

// The cast to DWORD drops the high bits of the 64-bit millisecond count.
extern "C" DWORD GetTickCount() { return static_cast<DWORD>(platform::CurrentClock().NowMs()); }

extern "C" void Sleep(DWORD ms) { platform::CurrentClock().SleepMs(ms); }
