// Printer names and caller texts as the printer calls take them.
#pragma once

#include <string>

#include "platform/base/text.h"
#include "platform/base/types.h"
#include "platform/spooler/printer_store.h"

namespace platform::spooler {

inline std::string Text(const WCHAR* s) { return ToUtf8(s); }
inline std::string Text(const char* s) { return s ? s : ""; }
inline std::size_t Chars(const WCHAR* s, std::size_t max) { return WLenBounded(s, max); }
inline std::size_t Chars(const char* s, std::size_t max) { return LenBounded(s, max); }

// Not empty, not too long, and free of the separators of printer paths.
template <class Ch>
bool ValidPrinterName(const Ch* name) {
  std::size_t n = name ? Chars(name, kMaxPrinterNameChars + 1) : 0;
  if (n == 0 || n > kMaxPrinterNameChars) return false;
  return Text(name).find_first_of("\\,") == std::string::npos;
}

}  // namespace platform::spooler
