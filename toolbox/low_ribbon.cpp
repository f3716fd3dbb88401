/*
 * Builds the E-Order address. ConfiguredOrderAddress reads the configured beginning from a
 * registry value under HKEY_LOCAL_MACHINE. EOrderAddress appends the percent-encoded part number
 * and accepts the result only when both the beginning and the whole are strict http or https URLs
 * with a host.
 */
#include "toolbox/low_ribbon.h"

#include <QString>
#include <QUrl>

#include "platform/base/errors.h"
#include "platform/store/registry.h"
#include "toolbox/strings.h"

namespace toolbox {
namespace {

// A registry value longer than this buffer makes the query fail, so no address is returned.
constexpr DWORD kAddressBufferSize = 260;

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Only unreserved URL characters stand, and every other byte becomes %XX: "AB 1/2" gives
// "AB%201%2F2".
std::string PercentEncoded(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> EOrderAddress(const std::string& address_start,
                                         const std::string& part_number) {
  // The configured part alone must name a web server: the part number only
  // ever adds to its path or query.
  auto web = [](const std::string& text) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
  };
  const std::string address = address_start + PercentEncoded(part_number);
  if (!web(address_start) || !web(address)) return std::nullopt;
  return address;
}

std::optional<std::string> ConfiguredOrderAddress() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, LoadString(IDS_EORDER_KEY).c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return std::nullopt;
  char buffer[kAddressBufferSize] = {};
  DWORD size = sizeof buffer, type = 0;
  LONG rc = RegQueryValueExA(key, LoadString(IDS_EORDER_VALUE).c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return std::nullopt;
  // The length stops at the first NUL within the returned bytes, so a value stored without a
  // terminator still ends inside the buffer.
  return std::string(buffer, strnlen(buffer, std::min<DWORD>(size, sizeof buffer)));
}

}  // namespace toolbox
