// usb:DEVICE — a usblp device node. The device id comes from the kernel's
// usblp ioctl; on anything else (a pseudo-terminal in tests) the ioctl fails
// and the id is not supported.
#include <fcntl.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <string>

#include "platform/base/errors.h"
#include "platform/ports/fd_connection.h"

namespace platform::ports {
namespace {

// The usblp driver's "get device id" request: read, type 'P', number 1, the
// buffer length in the size field. The answer starts with a big-endian
// 16-bit length that counts itself.
constexpr unsigned long UsblpGetDeviceId(unsigned len) { return _IOC(_IOC_READ, 'P', 1, len); }
constexpr unsigned kIdBufferSize = 1024;

class UsbConnection final : public FdConnection {
 public:
  using FdConnection::FdConnection;

  DWORD DeviceId(std::string& id) override {
    std::uint8_t buf[kIdBufferSize] = {};
    if (::ioctl(fd(), UsblpGetDeviceId(kIdBufferSize), buf) < 0) {
      return errno == ENOTTY || errno == EINVAL ? ERROR_NOT_SUPPORTED : ERROR_GEN_FAILURE;
    }
    std::size_t len = static_cast<std::size_t>(buf[0]) << 8 | buf[1];
    if (len < 2) return ERROR_INVALID_DATA;
    if (len > kIdBufferSize) len = kIdBufferSize;
    id.assign(reinterpret_cast<const char*>(buf + 2), len - 2);
    return 0;
  }
};

}  // namespace

std::unique_ptr<Connection> ConnectUsb(std::string_view address, DWORD& error) {
  const std::string path(address);
  if (path.empty()) {
    error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    error = errno == ENOENT   ? ERROR_FILE_NOT_FOUND
            : errno == EACCES ? ERROR_ACCESS_DENIED
                              : ERROR_DEVICE_NOT_CONNECTED;
    return nullptr;
  }
  return std::make_unique<UsbConnection>(std::move(fd));
}

}  // namespace platform::ports
