/*
 * Kills the despooler with SIGKILL at the stage that ORVANE_TEST_KILL_AT names, at most once per
 * runtime directory.
 */
#include "platform/spooler/despool_test_hook.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/base/paths.h"

namespace platform::spooler {

void DespoolTestHook(const char* stage, int card) {
  const char* wanted = std::getenv("ORVANE_TEST_KILL_AT");
  if (!wanted || !*wanted) return;
  const std::string point = wanted;
  // Card 2 matches "mid-card" or "mid-card@3", since the variable counts from 1.
  if (point != stage && point != std::string(stage) + "@" + std::to_string(card + 1)) return;
  // Once per state directory: the despooler started after it goes on.
  const std::string dir = RuntimeDirectory();
  if (dir.empty()) return;
  // With O_EXCL only the first run creates the marker; later runs find it and go on.
  int marker = ::open((dir + "/test-killed-at-" + point).c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (marker < 0) return;
  ::close(marker);
  ::kill(::getpid(), SIGKILL);
}

}  // namespace platform::spooler
