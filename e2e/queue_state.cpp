/*
 * Reads a printer's queue, finds the process holding its despool lock and that process's parent
 * through /proc, and polls the queue until a wanted job count is reached. QueueOf opens and closes
 * its own printer handle on each call, so WaitQueued can call it repeatedly with no shared state.
 */
#include "e2e/queue_state.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "e2e/child_process.h"
#include "platform/base/text.h"
#include "platform/base/types.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/spooler.h"

namespace e2e {

QueueState QueueOf(const std::string& printer) {
  QueueState state;
  HANDLE h = nullptr;
  if (!OpenPrinterA(printer.c_str(), &h, nullptr)) {
    state.jobs = -1;
    return state;
  }
  DWORD needed = 0, returned = 0;
  std::vector<BYTE> buffer;
  // A job's status line may grow between the size query and the read.
  bool read = false;
  // The first pass has needed at 0 and passes no buffer, so it only learns the size; later passes
  // read with that size, up to ten times, and jobs is -1 if none succeeds.
  for (int tries = 0; !read && tries < 10; ++tries) {
    buffer.resize(needed);
    read = EnumJobsW(h, 0, 64, 1, needed ? buffer.data() : nullptr, needed, &needed, &returned);
  }
  if (!read) state.jobs = -1;
  // An empty queue reads with needed at 0 and leaves jobs at 0.
  if (read && needed > 0) {
    const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    state.jobs = static_cast<int>(returned);
    for (DWORD i = 0; i < returned; ++i) {
      state.spooling |= (jobs[i].Status & JOB_STATUS_SPOOLING) != 0;
      if (i == 0 && jobs[i].pStatus) state.note = platform::ToUtf8(jobs[i].pStatus);
    }
  }
  ClosePrinter(h);
  return state;
}

pid_t DespoolerProcess(const std::string& printer) {
  struct stat lock {};
  // No lock file means no despooler; the file's inode is what ties a /proc/locks line to it.
  if (::stat(platform::spooler::DespoolLockPath(printer).c_str(), &lock) != 0) return 0;
  // "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF"
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, device;
    long pid = 0;
    if (!(fields >> number >> kind >> mode >> access >> pid >> device) || kind != "FLOCK") continue;
    // Only the inode after the last colon is compared: in the sample line, 1234 against st_ino.
    const auto colon = device.rfind(':');
    if (colon != std::string::npos &&
        std::stoull(device.substr(colon + 1)) == static_cast<unsigned long long>(lock.st_ino))
      return static_cast<pid_t>(pid);
  }
  return 0;
}

pid_t ParentOf(pid_t pid) {
  // "PID (NAME) STATE PPID ...": the name may hold spaces, so read after
  // its closing parenthesis.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  const auto close = stat.rfind(')');
  // A process that is gone gives an empty read, no parenthesis, and 0.
  if (close == std::string::npos) return 0;
  std::istringstream rest(stat.substr(close + 1));
  std::string state;
  long parent = 0;
  return rest >> state >> parent ? static_cast<pid_t>(parent) : 0;
}

bool WaitQueued(const std::string& printer, int jobs, int max_ms) {
  return WaitUntil(
      [&] {
        const QueueState q = QueueOf(printer);
        // A job still being written does not count as queued yet.
        return q.jobs == jobs && !q.spooling;
      },
      max_ms);
}

}  // namespace e2e
