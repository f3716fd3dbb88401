// A profile file, locked while it is open: a writer holds an exclusive lock
// and readers a shared one, so readers never see half a profile and a writer
// never truncates one being read (either is refused with ERROR_BUSY), while
// any number of readers (two installs reading the shipped profile) go
// together. Errors are kept as the platform's error codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace orvane {

class ProfileFile {
 public:
  ProfileFile() = default;
  ~ProfileFile();
  ProfileFile(const ProfileFile&) = delete;
  ProfileFile& operator=(const ProfileFile&) = delete;

  // Existing regular file, for reading, shared with other readers.
  bool OpenForRead(const std::string& path);
  // Created or truncated, for writing, shared with nobody.
  bool Create(const std::string& path);
  // Closes and reports a failure to flush what was written.
  bool Close();

  bool Seek(std::uint64_t offset);
  std::uint64_t Position() const { return position_; }
  // Length of the open file; false when it cannot be had.
  bool Length(std::uint64_t& length);
  // Reads up to buffer.size() bytes; `got` short only at end of file.
  bool Read(std::span<std::uint8_t> buffer, std::size_t& got);
  bool WriteAll(std::span<const std::uint8_t> data);

  // The error code of the last failed call.
  std::uint32_t error() const { return error_; }

 private:
  bool Fail(int errno_value, std::uint32_t fallback);

  int fd_ = -1;
  std::uint64_t position_ = 0;
  std::uint32_t error_ = 0;
};

}  // namespace orvane
