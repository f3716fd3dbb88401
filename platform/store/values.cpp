/*
 * Converts stored text between its UTF-8 form and its UTF-16 form, each ending in a NUL, and
 * copies a value into a caller's buffer following the size-query convention.
 */
#include "platform/store/values.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/base/errors.h"
#include "platform/base/text.h"

namespace platform::store {

std::vector<BYTE> NarrowTextToWide(std::span<const BYTE> narrow) {
  std::string_view s(reinterpret_cast<const char*>(narrow.data()), narrow.size());
  // Cuts at the first NUL; with none, the whole span is used.
  s = s.substr(0, s.find('\0'));
  WString w = ToWide(s);
  // One extra zeroed unit becomes the terminator. For example, 5 units give 12 bytes.
  std::vector<BYTE> out((w.size() + 1) * sizeof(WCHAR), 0);
  std::memcpy(out.data(), w.data(), w.size() * sizeof(WCHAR));
  return out;
}

std::vector<BYTE> WideTextToNarrow(std::span<const BYTE> wide) {
  WString w;
  for (std::size_t i = 0; i + 1 < wide.size(); i += 2) {
    // Bytes are paired low byte first; a trailing odd byte is ignored.
    auto c = static_cast<WCHAR>(wide[i] | (wide[i + 1] << 8));
    if (c == 0) break;
    w.push_back(c);
  }
  std::string s = ToUtf8(w);
  std::vector<BYTE> out(s.begin(), s.end());
  out.push_back(0);
  return out;
}

DWORD CopyValueOut(std::span<const BYTE> value, BYTE* data, DWORD size, DWORD* needed) {
  auto n = static_cast<DWORD>(value.size());
  if (needed) *needed = n;
  // An empty value succeeds even with no buffer.
  if (n == 0) return ERROR_SUCCESS;
  if (!data || size < n) return ERROR_MORE_DATA;
  if (n) std::memcpy(data, value.data(), n);
  return ERROR_SUCCESS;
}

}  // namespace platform::store
