// UTF-16 text as the entry points carry it (WCHAR strings), and the
// conversions programs need at the edges.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace platform {

using WString = std::u16string;
using WStringView = std::u16string_view;

// Length of a NUL-terminated UTF-16 text; 0 for null.
std::size_t WLen(const WCHAR* s);
// Length up to the first NUL, but never reading past max characters.
std::size_t WLenBounded(const WCHAR* s, std::size_t max);

// Copies at most max_chars - 1 characters and always terminates (when
// max_chars > 0). Returns the number of characters copied.
std::size_t WCopyBounded(WCHAR* dst, std::size_t max_chars, const WCHAR* src);

// Compares without regard to letter case (ASCII and Latin-1 letters).
int WCompareNoCase(WStringView a, WStringView b);
bool WEqualsNoCase(WStringView a, WStringView b);

// UTF-8 <-> UTF-16. Invalid sequences become U+FFFD; nothing throws.
WString ToWide(std::string_view utf8);
std::string ToUtf8(WStringView utf16);
inline std::string ToUtf8(const WCHAR* s) { return ToUtf8(WStringView(s ? s : u"")); }

// The "ANSI" code page of this platform is UTF-8: narrow names are UTF-8.
inline WString AnsiToWide(std::string_view s) { return ToWide(s); }

// Length of a NUL-terminated narrow text, never reading past max bytes.
std::size_t LenBounded(const char* s, std::size_t max);

// Text as one path segment of a URI: letters, digits and "-._~" stay, every
// other byte becomes %XX.
std::string PercentEncode(std::string_view text);

}  // namespace platform
