/*
 * Wraps one POSIX descriptor and takes flock locks without waiting. Through Fail, errno values are
 * translated into platform error codes kept in error_. OpenForRead and Create first close anything
 * already held. Read and WriteAll loop over partial transfers and interrupted calls and advance
 * position_, which Seek sets and Close resets.
 */
#include "profile/profile_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/errors.h"

namespace orvane {
namespace {

// Unlisted errno values become the caller's fallback; for example, EIO while writing gives
// ERROR_WRITE_FAULT. EWOULDBLOCK is what a non-waiting flock returns when the lock is already
// held.
std::uint32_t CodeFor(int errno_value, std::uint32_t fallback) {
  switch (errno_value) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case EWOULDBLOCK: return ERROR_BUSY;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    default: return fallback;
  }
}

}  // namespace

// A close failure here goes unreported; writers call Close themselves to see it.
ProfileFile::~ProfileFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ProfileFile::Fail(int errno_value, std::uint32_t fallback) {
  error_ = CodeFor(errno_value, fallback);
  return false;
}

bool ProfileFile::OpenForRead(const std::string& path) {
  Close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return Fail(errno, ERROR_READ_FAULT);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return Fail(errno, ERROR_READ_FAULT);
  // Directories, pipes and devices are refused as access denied.
  if (!S_ISREG(st.st_mode)) return Fail(EACCES, ERROR_ACCESS_DENIED);
  // A writer's exclusive lock makes this fail at once with ERROR_BUSY. After any failure past the
  // open, the descriptor stays held until Close or the destructor.
  if (::flock(fd_, LOCK_SH | LOCK_NB) != 0) return Fail(errno, ERROR_BUSY);
  return true;
}

bool ProfileFile::Create(const std::string& path) {
  Close();
  // Not truncated by open: a file that someone else holds must stay whole.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  // With O_CREAT a missing entry can only be a missing directory.
  if (fd_ < 0) return Fail(errno == ENOENT ? ENOTDIR : errno, ERROR_WRITE_FAULT);
  // The lock is taken before truncating, so a file that is being read is never emptied.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) return Fail(errno, ERROR_BUSY);
  if (::ftruncate(fd_, 0) != 0) return Fail(errno, ERROR_WRITE_FAULT);
  return true;
}

bool ProfileFile::Close() {
  if (fd_ < 0) return true;
  int result = ::close(fd_);
  // The descriptor and position are reset even when close fails.
  fd_ = -1;
  position_ = 0;
  if (result != 0) return Fail(errno, ERROR_WRITE_FAULT);
  return true;
}

bool ProfileFile::Seek(std::uint64_t offset) {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return Fail(errno, ERROR_READ_FAULT);
  position_ = offset;
  return true;
}

bool ProfileFile::Length(std::uint64_t& length) {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return Fail(errno, ERROR_READ_FAULT);
  length = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool ProfileFile::Read(std::span<std::uint8_t> buffer, std::size_t& got) {
  got = 0;
  while (got < buffer.size()) {
    ssize_t n = ::read(fd_, buffer.data() + got, buffer.size() - got);
    // Interrupted reads are retried; a read of 0 means end of file and ends the loop early.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(errno, ERROR_READ_FAULT);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  position_ += got;
  return true;
}

bool ProfileFile::WriteAll(std::span<const std::uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes with data still left counts as a full disk.
    if (n <= 0) return Fail(n < 0 ? errno : ENOSPC, ERROR_WRITE_FAULT);
    done += static_cast<std::size_t>(n);
  }
  position_ += done;
  return true;
}

}  // namespace orvane
