/*
 * Reads one REG_SZ text value under HKEY_LOCAL_MACHINE with read access only. OpenKey holds the
 * opened key and closes it on every return path of ReadMachineText. The read queries the value's
 * type and size first and refuses an oversized or non-text value before allocating.
 */
#include "common/printer/registry_text.h"

#include <vector>

#include "platform/store/registry.h"

namespace orvane {
namespace {

class OpenKey {
 public:
  explicit OpenKey(const std::string& key) {
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS)
      key_ = nullptr;
  }
  ~OpenKey() {
    if (key_) RegCloseKey(key_);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

std::optional<std::string> ReadMachineText(const std::string& key, const std::string& name,
                                           std::size_t max_bytes) {
  OpenKey open(key);
  if (!open.get()) return std::nullopt;
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(open.get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ || size > max_bytes)
    return std::nullopt;
  // One zero byte beyond the reported size guarantees a terminator, even for a stored value
  // without its own NUL.
  std::vector<BYTE> data(size + 1, 0);
  // The type is checked again because the value can change between the two queries; a value that
  // grew past the buffer makes this call fail.
  if (RegQueryValueExA(open.get(), name.c_str(), nullptr, &type, data.data(), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  // The text ends at its first NUL, whatever the stored size says.
  return std::string(reinterpret_cast<const char*>(data.data()));
}

}  // namespace orvane
