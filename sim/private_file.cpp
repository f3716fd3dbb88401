#include "sim/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

File CreatePrivateFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                        S_IRUSR | S_IWUSR);
  if (fd < 0) return nullptr;
  // The mode given to open applies only to a new file.
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
    ::close(fd);
    return nullptr;
  }
  File file(::fdopen(fd, "wb"));
  if (!file) ::close(fd);
  return file;
}

}  // namespace sim
