// The despooler's keeper: a killed despooler (out of memory, a crash, a
// signal) is started again within seconds by the process that started it,
// so its queue does not wait for the next command that looks at it.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/base/clock.h"
#include "platform/base/log.h"
#include "platform/spooler/despooler.h"

namespace platform::spooler {

namespace {

constexpr DWORD kFirstPauseMs = 1000;
constexpr DWORD kLongestPauseMs = 60000;

}  // namespace

int SuperviseSpoolWorker(const std::string& printer_name, const std::function<int()>& body) {
  const pid_t keeper = ::getpid();
  DWORD pause = kFirstPauseMs;
  for (;;) {
    const std::uint64_t started = CurrentClock().NowMs();
    const pid_t child = ::fork();
    if (child < 0) return body();  // no second process: despool without a keeper
    if (child == 0) {
      // Killing the keeper kills the despooler too: one kill stops both.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != keeper) ::_exit(1);
      ::_exit(body());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFSIGNALED(status)) return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    // Deaths far apart are not a despooler dying again and again.
    if (CurrentClock().NowMs() - started >= kLongestPauseMs) pause = kFirstPauseMs;
    log::Warning(printer_name, 0,
                 "the despooler (process " + std::to_string(child) + ") was killed by signal " +
                     std::to_string(WTERMSIG(status)) + "; starting it again");
    Sleep(pause);
    pause = std::min(pause * 2, kLongestPauseMs);
  }
}

}  // namespace platform::spooler
