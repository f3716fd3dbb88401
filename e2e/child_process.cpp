/*
 * Spawns a child with posix_spawn, its stdout appended to the log file and its stderr duplicated
 * onto it, and tracks it by pid. Running reaps the child without blocking, Wait polls Running
 * through WaitUntil, and Kill sends SIGKILL and reaps. pid_ is -1 once the child is reaped or was
 * never started, so the destructor and move assignment kill only a live child.
 */
#include "e2e/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <fstream>
#include <sstream>
#include <utility>

extern char** environ;

namespace e2e {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& log_path)
    : log_path_(log_path) {
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // a.data() gives writable pointers into all, which stays alive until the spawn returns.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // argv[0] is taken as a path; posix_spawn does no PATH search.
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  if (Running()) Kill();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      status_(other.status_),
      log_path_(std::move(other.log_path_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (Running()) Kill();
    pid_ = std::exchange(other.pid_, -1);
    status_ = other.status_;
    log_path_ = std::move(other.log_path_);
  }
  return *this;
}

bool ChildProcess::Running() {
  if (pid_ <= 0) return false;
  // status_ changes only when waitpid reaps the child.
  const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
  if (r == 0) return true;
  pid_ = -1;  // reaped (or gone): status_ holds how it ended
  return false;
}

int ChildProcess::Wait(int max_ms) {
  if (!WaitUntil([this] { return !Running(); }, max_ms)) {
    Kill();
    return -1;
  }
  // A death by signal, as after Kill, gives -1 just like a timeout.
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

void ChildProcess::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status_, 0);
  pid_ = -1;
}

std::string ChildProcess::Log() const {
  std::ifstream in(log_path_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool SleepBriefly() {
  timespec t{0, 10 * 1000 * 1000};
  return ::nanosleep(&t, nullptr) == 0;
}

}  // namespace e2e
