// The private folder of the temporary printer `orvane print --to-file` makes
// when none is installed. Nothing in it has to reach the disk, so it goes in
// memory (/dev/shm) unless TMPDIR names a folder. Its command holds it
// through a lock and removes it when it ends; a folder whose command was
// killed first is removed by the next command that makes one there.
#pragma once

#include <string>

namespace cli {

class TemporaryFolder {
 public:
  TemporaryFolder() = default;
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // Makes the folder (owner-only); false with the reason when it cannot.
  bool Make(std::string* error);
  // Empty until made.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int lock_ = -1;
};

}  // namespace cli
