#include "install/order_url.h"

#include <strings.h>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/store/registry.h"

namespace install {
namespace {

constexpr char kKey[] = "SOFTWARE\\Talvik\\Print Security";
constexpr char kValue[] = "EorderURL";
constexpr std::size_t kMaxBytes = 259;  // the reader's 260-byte buffer holds the NUL too

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
  const std::size_t n = std::char_traits<char>::length(prefix);
  return text.size() > n && ::strncasecmp(text.c_str(), prefix, n) == 0;
}

}  // namespace

bool WriteOrderUrl(const std::string& url, std::string* error) {
  if (!StartsWithIgnoringCase(url, "http://") && !StartsWithIgnoringCase(url, "https://")) {
    *error = "the ordering address must begin with http:// or https://";
    return false;
  }
  // An embedded NUL is refused because the stored string would end there.
  if (url.size() > kMaxBytes || url.find('\0') != std::string::npos) {
    *error = "the ordering address is longer than 259 bytes";
    return false;
  }
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr);
  if (rc == ERROR_SUCCESS) {
    rc = RegSetValueExA(key, kValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(url.c_str()),
                        static_cast<DWORD>(url.size() + 1));
    RegCloseKey(key);
  }
  if (rc != ERROR_SUCCESS) {
    *error = std::string("cannot store the ordering address: ") +
             platform::ErrorText(static_cast<DWORD>(rc));
    return false;
  }
  return true;
}

}  // namespace install
