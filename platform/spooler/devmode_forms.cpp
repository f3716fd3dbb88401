/*
 * Converts settings records between the wide and the narrow form, and copies caller-supplied
 * records after checking their two leading size fields. Copy reads the public size and the size of
 * the private part that follows it, then takes exactly those bytes. A conversion keeps the byte
 * layout, with only the two 32-character name fields changing width. The wide public part (220
 * bytes) is 64 bytes longer than the narrow one (156), one 32-byte difference per name. The
 * private part follows unchanged in both forms.
 */
#include "platform/spooler/devmode_forms.h"

#include <algorithm>
#include <string>

#include "platform/base/byte_order.h"
#include "platform/base/devmode.h"
#include "platform/base/text.h"
#include "platform/spooler/printer_store.h"

namespace platform::spooler {

namespace {

constexpr std::size_t kNameChars = 32;
// Offsets of the second name (the form name) and what follows it.
constexpr std::size_t kWFormName = 102, kWTail = 166;
constexpr std::size_t kAFormName = 70, kATail = 102;

// The public size must at least cover both size fields and must not exceed the form's own size. A
// shorter public part passes here but is refused by the conversions, which need it to be exactly
// the form's size.
std::vector<BYTE> Copy(const void* record, std::size_t size_offset, std::size_t public_max,
                       bool* malformed) {
  *malformed = false;
  if (!record) return {};
  auto* p = static_cast<const BYTE*>(record);
  std::size_t public_size = LoadLE16(p + size_offset);
  std::size_t extra = LoadLE16(p + size_offset + 2);
  if (public_size < size_offset + 4 || public_size > public_max ||
      public_size + extra > kMaxDevmodeBytes) {
    *malformed = true;
    return {};
  }
  return std::vector<BYTE>(p, p + public_size + extra);
}

// A wide name field to UTF-8 in at most 31 bytes, cut at a character start.
void NarrowName(const BYTE* wide, BYTE* narrow) {
  WString w;
  for (std::size_t i = 0; i < kNameChars; ++i) {
    auto c = static_cast<WCHAR>(LoadLE16(wide + 2 * i));
    if (!c) break;
    w.push_back(c);
  }
  std::string s = ToUtf8(w);
  std::size_t n = std::min<std::size_t>(s.size(), kNameChars - 1);
  while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  std::fill(narrow, narrow + kNameChars, 0);
  std::copy(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n), narrow);
}

// The narrow name may fill all 32 bytes without a NUL. Only 31 UTF-16 units are kept, so the wide
// field always ends in a zero.
void WidenName(const BYTE* narrow, BYTE* wide) {
  std::string s(reinterpret_cast<const char*>(narrow),
                LenBounded(reinterpret_cast<const char*>(narrow), kNameChars));
  WString w = ToWide(s).substr(0, kNameChars - 1);
  std::fill(wide, wide + 2 * kNameChars, 0);
  for (std::size_t i = 0; i < w.size(); ++i) StoreLE16(wide + 2 * i, w[i]);
}

}  // namespace

std::vector<BYTE> CopyDevmodeW(const void* record, bool* malformed) {
  return Copy(record, kDevmodeWSizeOffset, kDevmodeWPublic, malformed);
}

std::vector<BYTE> CopyDevmodeA(const void* record, bool* malformed) {
  return Copy(record, kDevmodeASizeOffset, kDevmodeAPublic, malformed);
}

// The bytes between the names (wide 64–102 to narrow 32–70) and the 54-byte tail with the private
// part are copied unchanged. Only the public size is then rewritten to the narrow form's size.
std::vector<BYTE> DevmodeWToA(std::span<const BYTE> w) {
  if (w.size() < kDevmodeWPublic) return {};
  std::size_t extra = LoadLE16(w.data() + kDevmodeWSizeOffset + 2);
  std::size_t public_w = LoadLE16(w.data() + kDevmodeWSizeOffset);
  if (public_w != kDevmodeWPublic || w.size() < public_w + extra) return {};
  std::vector<BYTE> a(kDevmodeAPublic + extra, 0);
  NarrowName(w.data(), a.data());
  std::copy(w.begin() + 2 * kNameChars, w.begin() + kWFormName, a.begin() + kNameChars);
  NarrowName(w.data() + kWFormName, a.data() + kAFormName);
  std::copy(w.begin() + kWTail, w.begin() + kDevmodeWPublic + extra, a.begin() + kATail);
  StoreLE16(a.data() + kDevmodeASizeOffset, kDevmodeAPublic);
  return a;
}

// This mirrors DevmodeWToA: the record must carry the narrow form's exact public size, and its
// size field ends up holding the wide form's size.
std::vector<BYTE> DevmodeAToW(std::span<const BYTE> a) {
  if (a.size() < kDevmodeAPublic) return {};
  std::size_t extra = LoadLE16(a.data() + kDevmodeASizeOffset + 2);
  std::size_t public_a = LoadLE16(a.data() + kDevmodeASizeOffset);
  if (public_a != kDevmodeAPublic || a.size() < public_a + extra) return {};
  std::vector<BYTE> w(kDevmodeWPublic + extra, 0);
  WidenName(a.data(), w.data());
  std::copy(a.begin() + kNameChars, a.begin() + kAFormName, w.begin() + 2 * kNameChars);
  WidenName(a.data() + kAFormName, w.data() + kWFormName);
  std::copy(a.begin() + kATail, a.begin() + kDevmodeAPublic + extra, w.begin() + kWTail);
  StoreLE16(w.data() + kDevmodeWSizeOffset, kDevmodeWPublic);
  return w;
}

}  // namespace platform::spooler
