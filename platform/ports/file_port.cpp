// file:PATH — job data appended to a file. Nothing ever comes back.
#include <fcntl.h>

#include <cerrno>
#include <string>

#include "platform/base/errors.h"
#include "platform/ports/connection.h"
#include "platform/ports/ports.h"
#include "platform/ports/unique_fd.h"

namespace platform::ports {
namespace {

class FileConnection final : public Connection {
 public:
  explicit FileConnection(UniqueFd fd) : fd_(std::move(fd)) {}
  IoResult Write(std::span<const std::uint8_t> bytes) override {
    return WriteAll(fd_.get(), bytes, kWriteTimeoutMs);
  }
  IoResult Read(std::span<std::uint8_t>) override { return {}; }
  DWORD DeviceId(std::string&) override { return ERROR_NOT_SUPPORTED; }
  bool Alive() const override { return true; }

 private:
  UniqueFd fd_;
};

}  // namespace

std::unique_ptr<Connection> ConnectFile(std::string_view address, DWORD& error) {
  const std::string path(address);
  if (path.empty()) {
    error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  // Appending: an existing file is never cut short by opening the port.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (!fd) {
    error = errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
    return nullptr;
  }
  return std::make_unique<FileConnection>(std::move(fd));
}

}  // namespace platform::ports
