#include "cli/tests/orvane_run.h"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/temp_home.h"

extern char** environ;

namespace cli_test {
namespace {

// A file the program writes to, read and removed afterwards.
class Capture {
 public:
  // In the system's folder when TMPDIR names none: a test may point the
  // program's TMPDIR at a folder that is not there.
  Capture() : path_((Folder() / "orvane-run-XXXXXX").string()) { fd_ = ::mkstemp(path_.data()); }
  ~Capture() {
    if (fd_ >= 0) ::close(fd_);
    ::unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  static std::filesystem::path Folder() {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : dir;
  }
  std::string Text() const { return ReadFile(path_); }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Outcome RunOrvane(std::vector<std::string> args, const std::string& cwd) {
  // fontconfig keeps its configuration for the life of the program; a
  // sanitizer build of the program must not count that as a leak, nor say
  // so on the standard error the tests read.
  ::setenv("LSAN_OPTIONS", "suppressions=" PRINT_LSAN_SUPPRESSIONS ":print_suppressions=0", 1);
  args.insert(args.begin(), testing_support::BuildDir() + "/bin/orvane");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Capture out, err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out.fd(), 1);
  posix_spawn_file_actions_adddup2(&actions, err.fd(), 2);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  Outcome run;
  pid_t pid = 0;
  const std::string program = std::filesystem::absolute(argv[0]).string();
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = out.Text();
  run.err = err.Text();
  return run;
}

}  // namespace cli_test
