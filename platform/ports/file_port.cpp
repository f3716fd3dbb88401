// file:PATH — each job's data written to a file, which every document
// starts afresh; file:PATH?append keeps what the file held and adds to it.
// Nothing ever comes back, so the port is one-way.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/base/errors.h"
#include "platform/ports/connection.h"
#include "platform/ports/ports.h"
#include "platform/ports/unique_fd.h"

namespace platform::ports {
namespace {

constexpr std::string_view kAppendOption = "?append";

class FileConnection final : public Connection {
 public:
  FileConnection(UniqueFd fd, bool append) : fd_(std::move(fd)), append_(append) {}
  IoResult Write(std::span<const std::uint8_t> bytes) override {
    return WriteAll(fd_.get(), bytes, kWriteTimeoutMs);
  }
  IoResult Read(std::span<std::uint8_t>) override { return {}; }
  DWORD DeviceId(std::string&) override { return ERROR_NOT_SUPPORTED; }
  bool Alive() const override { return true; }
  bool OneWay() const override { return true; }
  // The file holds one job: what an earlier job left is cut away, so a job
  // sent again replaces itself instead of following its first copy. The
  // descriptor appends, so writes go on from the new end.
  DWORD StartDocument() override {
    if (append_ || ::ftruncate(fd_.get(), 0) == 0) return 0;
    return errno == EACCES || errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT;
  }

 private:
  UniqueFd fd_;
  bool append_;
};

}  // namespace

std::unique_ptr<Connection> ConnectFile(std::string_view address, DWORD& error) {
  const bool append = address.ends_with(kAppendOption);
  if (append) address.remove_suffix(kAppendOption.size());
  const std::string path(address);
  if (path.empty()) {
    error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  // Opening the port never cuts the file short; only a document start does.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (!fd) {
    error = errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
    return nullptr;
  }
  return std::make_unique<FileConnection>(std::move(fd), append);
}

}  // namespace platform::ports
