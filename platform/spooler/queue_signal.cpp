/*
 * Signals and waits for changes to a printer's queue through a per-printer file in the run-time
 * directory. SignalQueueChange opens the file for writing and closes it, which inotify reports as
 * IN_CLOSE_WRITE. QueueWatch watches the whole directory and matches each event's name against its
 * own file name. Both sides build that name with SignalName, so they must be given the same
 * printer text. Without a run-time directory or inotify, signalling does nothing and Wait only
 * sleeps.
 */
#include "platform/spooler/queue_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/base/clock.h"
#include "platform/base/paths.h"

namespace platform::spooler {

namespace {

std::string SignalName(const std::string& printer) {
  return "queue-" + SafeFileName(printer) + ".signal";
}

}  // namespace

void SignalQueueChange(const std::string& printer) {
  const std::string dir = RuntimeDirectory();
  if (dir.empty()) return;
  // Closing a file opened for writing is the event; nothing is written.
  int fd = ::open((dir + "/" + SignalName(printer)).c_str(),
                  O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) ::close(fd);
}

QueueWatch::QueueWatch(const std::string& printer) : name_(SignalName(printer)) {
  const std::string dir = RuntimeDirectory();
  if (dir.empty()) return;
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // The directory is watched rather than the file, so the first signal is seen even if the file
  // does not exist yet.
  if (fd_ >= 0 && ::inotify_add_watch(fd_, dir.c_str(), IN_CLOSE_WRITE | IN_ONLYDIR) < 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

QueueWatch::~QueueWatch() {
  if (fd_ >= 0) ::close(fd_);
}

bool QueueWatch::Wait(DWORD max_ms) {
  if (fd_ < 0) {
    Sleep(max_ms);
    return false;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(max_ms);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    // After the first pass, poll is given only the time left, so events for other printers' files
    // never stretch the wait past max_ms.
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;  // time out or a signal
    // Events of the directory, each a header and a NUL-padded name.
    alignas(inotify_event) char buffer[4096];
    bool ours = false;
    // The descriptor is non-blocking, so this loop drains every pending event and ends when read
    // returns -1 with nothing left.
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
        inotify_event event;
        std::memcpy(&event, buffer + at, sizeof event);
        const char* name = buffer + at + sizeof event;
        const ssize_t end = at + static_cast<ssize_t>(sizeof event + event.len);
        // An event whose name runs past the bytes read is not examined.
        if (end > n) break;
        // Names are NUL-padded to event.len, and strnlen trims the padding before the comparison.
        ours |= event.len > 0 && name_ == std::string(name, ::strnlen(name, event.len));
        at = end;
      }
    }
    if (ours) return true;
  }
}

}  // namespace platform::spooler
