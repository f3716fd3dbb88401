#include "toolbox/toolbox_profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "toolbox/decimal_text.h"
#include "toolbox/ini_format.h"

namespace toolbox {
namespace {

// The file's bytes; empty when it does not exist or cannot be read, as
// QSettings takes such a file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

ini::Document Load(const std::string& path) { return ini::Document::Parse(ReadAll(path)); }

// Writes a new file beside the old and renames it over it, so a reader
// sees the old file or the new one, never a part.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;
  static std::atomic<unsigned> serial{0};
  const std::string temporary =
      path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = !existed || ::fchmod(fd, old.st_mode & 07777) == 0;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace

std::string SectionKey(const std::string& printer_name) {
  std::string key;
  for (char c : printer_name) {
    if (c == '%') {
      key += "%25";
    } else if (c == '/') {
      key += "%2F";
    } else if (c == '\\') {
      key += "%5C";
    } else {
      key += c;
    }
  }
  return key;
}

ProfileLock::ProfileLock(int fd, const ToolboxProfile& profile) : fd_(fd), profile_(profile) {
  ++profile_.locks_held_;
}

ProfileLock::~ProfileLock() {
  --profile_.locks_held_;
  ::close(fd_);  // releases the lock
}

std::string ToolboxProfile::DefaultPath() { return platform::StateDirectory() + "/OvqTbo.ini"; }

ToolboxProfile::ToolboxProfile(std::string path) : path_(std::move(path)) {}

std::string ToolboxProfile::GetString(const std::string& section, const std::string& entry,
                                      const std::string& default_text) const {
  return Load(path_).Get(SectionKey(section), entry).value_or(default_text);
}

int ToolboxProfile::GetInt(const std::string& section, const std::string& entry,
                           int default_value) const {
  const ini::Document doc = Load(path_);
  if (!doc.Contains(SectionKey(section), entry)) return default_value;
  return AtoiValue(doc.Get(SectionKey(section), entry).value_or(""));
}

bool ToolboxProfile::WriteString(const std::string& section, const std::string& entry,
                                 const std::string& text) {
  std::unique_ptr<ProfileLock> lock;
  if (locks_held_ == 0) lock = Lock();
  platform::MakeDirectories(std::filesystem::path(path_).parent_path().string());
  ini::Document doc = Load(path_);
  doc.Set(SectionKey(section), entry, text);
  if (ReplaceFile(path_, doc.Serialize())) return true;
  platform::log::Warning(section, 0, "toolbox: cannot write " + entry + " to " + path_);
  return false;
}

bool ToolboxProfile::WriteInt(const std::string& section, const std::string& entry, int value) {
  return WriteString(section, entry, std::to_string(value));
}

std::unique_ptr<ProfileLock> ToolboxProfile::Lock() const {
  platform::MakeDirectories(std::filesystem::path(path_).parent_path().string());
  // The lock file stays: the lock is the system's, on the open file, so a
  // holder that dies leaves nothing stale behind.
  const int fd = ::open((path_ + ".toolbox-lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  // Holders keep it only for a read and a write, never while a dialog is
  // open, so waiting for it is short.
  int rc = 0;
  while ((rc = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<ProfileLock>(fd, *this);
}

}  // namespace toolbox
