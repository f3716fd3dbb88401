#include "cli/temporary_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace cli {
namespace fs = std::filesystem;

namespace {

constexpr char kPrefix[] = "orvane-print-";
// Locked by the folder's command for as long as it runs.
constexpr char kOwner[] = "/owner.lock";
// A folder without its lock is one being made, or one whose command was
// killed before it locked it: left this long before it counts as the latter.
constexpr std::time_t kUnlockedSeconds = 3600;

fs::path Parent() {
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) return tmp;
  struct stat st {};
  if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK | X_OK) == 0)
    return "/dev/shm";
  return "/tmp";
}

// Whether the command that made dir is gone.
bool Abandoned(const std::string& dir, const struct stat& st) {
  const int fd = ::open((dir + kOwner).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::time(nullptr) - st.st_mtime > kUnlockedSeconds;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// Our own folders of killed commands; another user's, or anything that is
// not a plain folder, is left alone.
void RemoveAbandoned(const fs::path& parent) {
  std::error_code ec;
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) continue;
    const std::string dir = it->path().string();
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    if (Abandoned(dir, st)) {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  }
}

}  // namespace

TemporaryFolder::~TemporaryFolder() {
  if (!path_.empty()) {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  if (lock_ >= 0) ::close(lock_);
}

bool TemporaryFolder::Make(std::string* error) {
  const fs::path parent = Parent();
  RemoveAbandoned(parent);
  std::string tmpl = (parent / (std::string(kPrefix) + "XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) {
    *error =
        "cannot make a private state directory in " + parent.string() + ": " + std::strerror(errno);
    return false;
  }
  path_ = tmpl;
  // Locked under another name, then named: whoever finds the lock file
  // finds it locked.
  const std::string taking = path_ + "/owner.taking";
  lock_ = ::open(taking.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_ >= 0 && ::flock(lock_, LOCK_EX) == 0 &&
      ::rename(taking.c_str(), (path_ + kOwner).c_str()) == 0)
    return true;
  *error = "cannot write in " + path_ + ": " + std::strerror(errno);
  return false;
}

}  // namespace cli
