// A driver file loaded as a resource module: the file is mapped read-only for
// as long as the module is held, so it cannot be swapped under the device.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/base/errors.h"
#include "platform/base/handle_table.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/gdi/ddi.h"

namespace {

// Owns a read-only private mapping of a whole module file and unmaps it when destroyed; an empty
// file leaves data null, so nothing is unmapped. Copying is deleted so each mapping is unmapped
// once.
class MappedFile {
 public:
  MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}
  ~MappedFile() {
    if (data_) ::munmap(data_, size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

 private:
  void* data_;
  std::size_t size_;
};

// Built on first use and shared by every load and free in this file.
platform::HandleTable<MappedFile>& Modules() {
  static platform::HandleTable<MappedFile> table;
  return table;
}

// A missing path maps to file-not-found, a permission failure to access-denied, and any other
// errno to invalid-data.
DWORD ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    default: return ERROR_INVALID_DATA;
  }
}

}  // namespace

extern "C" HANDLE EngLoadModule(WCHAR* path) {
  if (!path || !*path) {
    platform::Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string file = platform::ToUtf8(path);
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    platform::Fail(ErrorFromErrno(errno));
    return nullptr;
  }
  struct stat st {};
  void* data = nullptr;
  DWORD error = ERROR_SUCCESS;
  // Directories and other non-regular files are reported as not found.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = ERROR_FILE_NOT_FOUND;
  } else if (st.st_size > 0) {
    data = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) {
      data = nullptr;
      error = ErrorFromErrno(errno);
    }
  }
  ::close(fd);
  if (error != ERROR_SUCCESS) {
    platform::Fail(error);
    return nullptr;
  }
  return Modules().Add(std::make_unique<MappedFile>(data, static_cast<std::size_t>(st.st_size)));
}

// An unknown or already freed handle fails; otherwise the mapping goes when the removed object
// does.
extern "C" void EngFreeModule(HANDLE module) {
  if (!Modules().Remove(module)) platform::Fail(ERROR_INVALID_HANDLE);
}
