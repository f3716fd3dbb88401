#include "platform/base/sleep_record.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace platform {

namespace {

thread_local int t_printer_waits = 0;

std::int64_t MonotonicUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

PrinterWaits::PrinterWaits() { ++t_printer_waits; }
PrinterWaits::~PrinterWaits() { --t_printer_waits; }
bool PrinterWaits::Active() { return t_printer_waits > 0; }

void SleepRecordingClock::SleepMs(DWORD ms) {
  const std::int64_t start = MonotonicUs();
  inner_.SleepMs(ms);
  char line[64];
  const int n =
      std::snprintf(line, sizeof line, "%lld %u %s\n", static_cast<long long>(start),
                    static_cast<unsigned>(ms), PrinterWaits::Active() ? "printer" : "ours");
  // One write per line: lines of several threads or processes never mix. A
  // line that cannot be written leaves the record short, nothing worse.
  if (n > 0) {
    const ssize_t written = ::write(fd_, line, static_cast<std::size_t>(n));
    (void)written;
  }
}

bool ParseRecordedSleep(const std::string& line, RecordedSleep* sleep) {
  std::istringstream in(line);
  long long start = 0;
  long long ms = 0;
  std::string whose, rest;
  if (!(in >> start >> ms >> whose) || (in >> rest) || ms < 0 || ms > 0xFFFFFFFFLL) return false;
  if (whose != "printer" && whose != "ours") return false;
  *sleep = {start, static_cast<std::uint32_t>(ms), whose == "printer"};
  return true;
}

void RecordSleepsFromEnvironment() {
  const char* path = std::getenv("ORVANE_SLEEP_RECORD");
  if (!path || !*path) return;
  const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // Lives as long as the process: the clock may be used until its end.
  static SystemClock system;
  static SleepRecordingClock recording(system, fd);
  SetClockForTesting(&recording);
}

}  // namespace platform
