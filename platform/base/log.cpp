#include "platform/base/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/base/paths.h"

namespace platform::log {
namespace {

Level Threshold() {
  const char* v = std::getenv("ORVANE_LOG_LEVEL");
  if (!v) return Level::kInfo;
  std::string_view s(v);
  if (s == "debug") return Level::kDebug;
  if (s == "warning" || s == "warn") return Level::kWarning;
  if (s == "error") return Level::kError;
  return Level::kInfo;
}

char Letter(Level level) {
  switch (level) {
    case Level::kDebug: return 'D';
    case Level::kInfo: return 'I';
    case Level::kWarning: return 'W';
    case Level::kError: return 'E';
  }
  return 'I';
}

std::string ProgramName() {
  char buf[256];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "?";
  std::string_view path(buf, static_cast<std::size_t>(n));
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A line is one write() on an O_APPEND descriptor, so lines of several
// processes never interleave. Control characters from outside text are
// shown as '?' so one value cannot forge further lines.
std::string FormatLine(Level level, std::uint32_t job, std::string_view text) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::string line;
  line.reserve(text.size() + 64);
  line += Letter(level);
  line += " [";
  line += stamp;
  line += "] [";
  line += ProgramName();
  line += ' ';
  line += std::to_string(getpid());
  line += "] ";
  if (job != 0) line += "[Job " + std::to_string(job) + "] ";
  for (char c : text) line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  line += '\n';
  return line;
}

// Past the size cap the file moves to "<file>.1"; the lock keeps two
// processes from rotating the same file twice.
void RotateIfLarge(int fd, const std::string& path) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) < kRotateBytes) return;
  if (flock(fd, LOCK_EX) != 0) return;
  struct stat now {};
  // Another process may have rotated it already: then the name points elsewhere.
  if (stat(path.c_str(), &now) == 0 && now.st_ino == st.st_ino)
    std::rename(path.c_str(), (path + ".1").c_str());
  flock(fd, LOCK_UN);
}

}  // namespace

std::string FilePath(std::string_view printer) {
  std::string dir = StateDirectory() + "/log/";
  if (printer.empty()) return dir + "orvane.log";
  return dir + SafeFileName(std::string(printer)) + ".log";
}

void Write(Level level, std::string_view printer, std::uint32_t job, std::string_view text) {
  if (level < Threshold()) return;
  std::string path = FilePath(printer);
  std::string dir = path.substr(0, path.rfind('/'));
  if (!MakeDirectories(dir)) return;
  chmod(dir.c_str(), 0700);
  int saved_errno = errno;
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    errno = saved_errno;
    return;
  }
  RotateIfLarge(fd, path);
  std::string line = FormatLine(level, job, text);
  ssize_t ignored = ::write(fd, line.data(), line.size());
  (void)ignored;
  close(fd);
  errno = saved_errno;
}

}  // namespace platform::log
