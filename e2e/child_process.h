// A program the test starts and owns: its output goes to a log file, and a
// process still running when the object goes is killed and reaped, so no
// test leaves a despooler or a device model behind.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace e2e {

class ChildProcess {
 public:
  ChildProcess() = default;
  // Starts program with args; the environment is the test's own.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::string& log_path);
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool Running();
  // The exit code once the program ends within max_ms; -1 when it did not
  // (it is then killed) or died of a signal.
  int Wait(int max_ms);
  // SIGKILL, as a crash or an out-of-memory kill would end it.
  void Kill();
  const std::string& log_path() const { return log_path_; }
  std::string Log() const;

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  std::string log_path_;
};

// Polls until done() is true or max_ms went by; returns done().
template <typename Done>
bool WaitUntil(Done done, int max_ms);
bool SleepBriefly();  // 10 ms of real time between polls

template <typename Done>
bool WaitUntil(Done done, int max_ms) {
  for (int waited = 0; waited < max_ms; waited += 10) {
    if (done()) return true;
    SleepBriefly();
  }
  return done();
}

}  // namespace e2e
