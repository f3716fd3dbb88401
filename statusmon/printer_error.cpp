/*
 * Reads the stored text as an error code with strtol. IsError and IsPasswordError both rest on
 * Parse, and Lookup turns a code's group base into the four string ids.
 */
#include "statusmon/printer_error.h"

#include <cctype>
#include <climits>
#include <cstdlib>

#include "common/errortext/error_texts.h"

bool CPrinterError::Parse(long* code) const {
  const char* start = text_.c_str();
  char* end = nullptr;
  long value = std::strtol(start, &end, 10);
  if (end == start) return false;
  *code = value;
  return true;
}

bool CPrinterError::IsError() const {
  long code = 0;
  return Parse(&code) && code != 1;
}

bool CPrinterError::IsPasswordError() const {
  long code = 0;
  return Parse(&code) && code == 100;
}

CPrinterError::Ids CPrinterError::Lookup(long code) const {
  // Codes beyond int never match a pair and keep the general group.
  int group = (code >= INT_MIN && code <= INT_MAX)
                  ? common::errortext::GroupForCode(static_cast<int>(code))
                  : 0;
  // A group of 0 gives the ids 0, 200, 400 and 600.
  UINT n = static_cast<UINT>(group);
  return {n, n + 200, n + 400, n + 600};
}
