/*
 * Text helpers for host-style wide strings. They provide null-tolerant lengths and a bounded copy
 * that always terminates, a case-insensitive compare that folds ASCII and Latin-1 letters to upper
 * case, and UTF-8/UTF-16 conversion in both directions. Conversion replaces malformed or overlong
 * input and lone surrogates with U+FFFD and never fails. PercentEncode keeps only unreserved URI
 * characters.
 */
#include "platform/base/text.h"

#include <algorithm>

namespace platform {

std::size_t WLen(const WCHAR* s) {
  // A null pointer counts as an empty string.
  if (!s) return 0;
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

std::size_t WLenBounded(const WCHAR* s, std::size_t max) {
  if (!s) return 0;
  std::size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

std::size_t LenBounded(const char* s, std::size_t max) {
  if (!s) return 0;
  std::size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

std::size_t WCopyBounded(WCHAR* dst, std::size_t max_chars, const WCHAR* src) {
  if (!dst || max_chars == 0) return 0;
  // One slot is kept for the terminator, so max_chars 4 copies at most three characters; a null
  // source yields an empty string.
  std::size_t n = src ? WLenBounded(src, max_chars - 1) : 0;
  std::copy_n(src ? src : u"", n, dst);
  dst[n] = 0;
  return n;
}

namespace {
char16_t Fold(char16_t c) {
  // Lower-case ASCII maps to upper case by subtracting 32, for example 'a' 0x61 to 'A' 0x41.
  if (c >= u'a' && c <= u'z') return c - 32;
  // Latin-1 lower-case letters except the division sign and y-diaeresis.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}
}  // namespace

int WCompareNoCase(WStringView a, WStringView b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    char16_t x = Fold(a[i]), y = Fold(b[i]);
    // Order follows the folded values, so the result is the order of the upper-cased text.
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // When one string is a prefix of the other, the shorter one sorts first.
  return a.size() < b.size() ? -1 : 1;
}

bool WEqualsNoCase(WStringView a, WStringView b) {
  // Checking the sizes first skips the character loop whenever the lengths differ.
  return a.size() == b.size() && WCompareNoCase(a, b) == 0;
}

WString ToWide(std::string_view s) {
  WString out;
  out.reserve(s.size());
  std::size_t i = 0;
  // cont(k) tells whether byte i+k exists and has the continuation form 10xxxxxx.
  auto cont = [&](std::size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
  };
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    std::size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0 && cont(1)) {
      cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      len = 2;
      // Overlong forms are rejected: C1 81 decodes to 0x41, below 0x80, so it becomes U+FFFD.
      if (cp < 0x80) cp = 0xFFFD;
    } else if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
      cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      len = 3;
      // Three-byte overlong forms are rejected, and so are encoded surrogates D800 to DFFF, which
      // are not characters.
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if ((c & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
      cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
           (s[i + 3] & 0x3F);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    } else {
      cp = 0xFFFD;
      // A bad lead byte or a truncated sequence consumes only one byte, so decoding resumes at the
      // very next byte.
      len = 1;
    }
    i += len;
    if (cp >= 0x10000) {
      // Code points above U+FFFF become surrogate pairs: U+1F600 minus 0x10000 is 0xF600, giving
      // D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string ToUtf8(WStringView s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      // A high surrogate followed by a low one is joined back into a single code point, and both
      // units are consumed.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A lone surrogate cannot be encoded in UTF-8 and becomes U+FFFD.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    // This is the unreserved set of URI syntax; every other byte, including any byte of 0x80 or
    // above, is escaped.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high nibble comes first, so a space (0x20) becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace platform
