#include "platform/shell/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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

pid_t SpawnChild(const std::string& program, const std::vector<std::string>& args,
                 const StartOptions& options) {
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);

  Spawn s;
  if (options.detached) {
    posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (options.detached || !options.stdout_path.empty()) {
    const char* out = options.stdout_path.empty() ? "/dev/null" : options.stdout_path.c_str();
    posix_spawn_file_actions_addopen(&s.actions, 1, out, O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&s.actions, 1, 2);
  }
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &s.actions, &s.attr, argv.data(), environ);
  if (rc != 0) {
    SetLastError(ErrorFromErrno(rc));
    return -1;
  }
  return pid;
}

}  // namespace

pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const StartOptions& options) {
  struct stat st;
  if (::stat(program.c_str(), &st) != 0 || !(st.st_mode & S_IXUSR)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return -1;
  }
  if (!options.detached) return SpawnChild(program, args, options);
  // A detached program must not become our zombie: an intermediate child
  // starts it, reports its pid through a pipe and exits at once, so init
  // adopts it.
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return -1;
  }
  pid_t middle = ::fork();
  if (middle < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  if (middle == 0) {
    pid_t pid = SpawnChild(program, args, options);
    ssize_t written = ::write(pipe_fds[1], &pid, sizeof pid);
    ::_exit(pid > 0 && written == sizeof pid ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  pid_t pid = -1;
  ssize_t got = ::read(pipe_fds[0], &pid, sizeof pid);
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  if (got != sizeof pid || pid <= 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return -1;
  }
  return pid;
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
