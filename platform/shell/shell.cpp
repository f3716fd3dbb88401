#include "platform/shell/shell.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"

extern char** environ;

namespace platform::shell {

std::vector<std::string> SplitCommandLine(std::string_view text) {
  std::vector<std::string> args;
  std::string current;
  bool in_arg = false, quoted = false;
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '\\') {
      std::size_t n = 0;
      while (i < text.size() && text[i] == '\\') ++n, ++i;
      if (i < text.size() && text[i] == '"') {
        current.append(n / 2, '\\');
        if (n % 2) {
          current.push_back('"');
          ++i;
        }
      } else {
        current.append(n, '\\');
      }
      in_arg = true;
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
      in_arg = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_arg) args.push_back(std::move(current));
      current.clear();
      in_arg = false;
    } else {
      current.push_back(c);
      in_arg = true;
    }
    ++i;
  }
  if (in_arg) args.push_back(std::move(current));
  return args;
}

std::string QuoteArgument(std::string_view arg) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; elsewhere
    // they stand as they are.
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out.push_back(c);
  }
  // Before the closing quote they are doubled too.
  out.append(2 * backslashes, '\\');
  out.push_back('"');
  return out;
}

namespace {

// posix_spawn attributes and file actions, released on scope exit.
struct Spawn {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  Spawn() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~Spawn() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

DWORD ErrorFromErrno(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_GEN_FAILURE;
  }
}

// A started program's argument vector and spawn settings, built before any
// process is made.
struct SpawnRequest {
  std::vector<std::string> storage;
  std::vector<char*> argv;
  Spawn s;

  SpawnRequest(const std::string& program, const std::vector<std::string>& args,
               const StartOptions& options) {
    storage.reserve(args.size() + 1);
    storage.push_back(program);
    storage.insert(storage.end(), args.begin(), args.end());
    for (auto& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (options.detached) {
      posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
      posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (options.detached || !options.stdout_path.empty()) {
      const char* out = options.stdout_path.empty() ? "/dev/null" : options.stdout_path.c_str();
      posix_spawn_file_actions_addopen(&s.actions, 1, out, O_WRONLY | O_CREAT | O_APPEND, 0600);
      posix_spawn_file_actions_adddup2(&s.actions, 1, 2);
    }
  }

  int Run(pid_t* pid) {
    return posix_spawn(pid, argv[0], &s.actions, &s.attr, argv.data(), environ);
  }
};

pid_t SpawnChild(const std::string& program, const std::vector<std::string>& args,
                 const StartOptions& options) {
  SpawnRequest request(program, args, options);
  pid_t pid = -1;
  if (int rc = request.Run(&pid); rc != 0) {
    SetLastError(ErrorFromErrno(rc));
    return -1;
  }
  return pid;
}

// The go-between of a detached start: it shares our memory and we are
// suspended until it exits (CLONE_VM | CLONE_VFORK), so it costs no copy of
// our address space however large it is. It only spawns the program and
// exits; the program, its parent gone, is adopted by init.
struct Middle {
  SpawnRequest* request;
  pid_t pid = -1;
  int error = 0;
};

int RunMiddle(void* arg) {
  auto* middle = static_cast<Middle*>(arg);
  middle->error = middle->request->Run(&middle->pid);
  ::_exit(0);
}

constexpr std::size_t kMiddleStackBytes = 256 * 1024;

pid_t SpawnDetached(const std::string& program, const std::vector<std::string>& args,
                    const StartOptions& options) {
  SpawnRequest request(program, args, options);
  void* stack = ::mmap(nullptr, kMiddleStackBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  // No signal may run one of our handlers in the go-between, on memory it
  // shares with us; the program gets the mask we had.
  sigset_t all, old;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  posix_spawnattr_setsigmask(&request.s.attr, &old);
  const int saved_errno = errno;
  Middle middle{&request};
  const pid_t go_between = ::clone(RunMiddle, static_cast<char*>(stack) + kMiddleStackBytes,
                                   CLONE_VM | CLONE_VFORK | SIGCHLD, &middle);
  errno = saved_errno;
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (go_between > 0) {
    int status = 0;
    while (::waitpid(go_between, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::munmap(stack, kMiddleStackBytes);
  if (go_between <= 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  if (middle.error != 0 || middle.pid <= 0) {
    SetLastError(ErrorFromErrno(middle.error));
    return -1;
  }
  return middle.pid;
}

}  // namespace

pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const StartOptions& options) {
  struct stat st;
  if (::stat(program.c_str(), &st) != 0 || !(st.st_mode & S_IXUSR)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return -1;
  }
  // A detached program must not become our zombie, so a go-between starts it.
  return options.detached ? SpawnDetached(program, args, options)
                          : SpawnChild(program, args, options);
}

DWORD WaitForProgram(pid_t pid, DWORD timeout_ms, int* exit_code) {
  if (pid <= 0) return WAIT_FAILED;
  int status = 0;
  bool done =
      CurrentClock().WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, timeout_ms);
  if (!done) return WAIT_TIMEOUT;
  if (exit_code) *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return WAIT_OBJECT_0;
}

bool OpenWithDesktop(const std::string& target) {
  for (const char* opener : {"/usr/bin/xdg-open", "/usr/local/bin/xdg-open"}) {
    if (::access(opener, X_OK) == 0) return StartProgram(opener, {target}, {true, {}}) > 0;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return false;
}

}  // namespace platform::shell
