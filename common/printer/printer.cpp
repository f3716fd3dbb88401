/*
 * Implements CPrinter's driver-information, enumeration and name lookups on the ANSI spooler
 * calls. Spooler data is read with two calls: a first call with no buffer learns the size, Scratch
 * grows the shared buffer, and a second call fills it. Returned pointers therefore live in
 * scratch_ only until the next such call. GetPrinterHelpFile depends on GetDriverPath leaving its
 * level-3 record in that buffer.
 */
#include "common/printer/printer.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "common/printer/printer_handle.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/spooler/spooler.h"

namespace {

// The part of a path after its last "/", or all of it.
std::string BaseName(const char* path) {
  // A null path yields an empty name, so a missing help file adds nothing after the directory.
  if (!path) return {};
  const char* slash = std::strrchr(path, '/');
  return slash ? std::string(slash + 1) : std::string(path);
}

}  // namespace

CPrinter::CPrinter(std::string printer_name) : name_(std::move(printer_name)) {}

CPrinter::~CPrinter() = default;

// resize can throw bad_alloc or length_error. Both become ERROR_NOT_ENOUGH_MEMORY and a null
// return instead of an exception. A smaller request reuses the existing larger buffer.
BYTE* CPrinter::Scratch(std::size_t size) {
  try {
    if (scratch_.size() < size) scratch_.resize(size);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  } catch (const std::length_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return scratch_.data();
}

BOOL CPrinter::GetPrinterHandle(HANDLE* handle, bool full_access) {
  if (!handle) return platform::Fail(ERROR_INVALID_PARAMETER);
  *handle = nullptr;
  PRINTER_DEFAULTSA defaults{nullptr, nullptr,
                             full_access ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE};
  return OpenPrinterA(name_.c_str(), handle, &defaults);
}

const BYTE* CPrinter::ReadDriverInfo(DWORD level, std::size_t min_size) {
  orvane::ScopedPrinter printer;
  if (!printer.OpenA(name_.c_str(), PRINTER_ACCESS_USE)) return nullptr;
  DWORD needed = 0;
  // The size probe passes no buffer, so its failure is expected and only needed matters. A needed
  // below min_size, including 0 after a real failure, rejects the call before any record is cast.
  GetPrinterDriverA(printer.get(), nullptr, level, nullptr, 0, &needed);
  if (needed < min_size) return nullptr;
  BYTE* buffer = Scratch(needed);
  if (!buffer || !GetPrinterDriverA(printer.get(), nullptr, level, buffer, needed, &needed))
    return nullptr;
  return buffer;
}

const char* CPrinter::GetDriverName() {
  const BYTE* info = ReadDriverInfo(2, sizeof(DRIVER_INFO_2A));
  return info ? reinterpret_cast<const DRIVER_INFO_2A*>(info)->pName : nullptr;
}

BOOL CPrinter::EnumPrinterNames(const char* driver_name, std::vector<std::string>& list) {
  DWORD needed = 0;
  DWORD count = 0;
  // A successful probe with an empty buffer means there is nothing to list. A failed probe that
  // reports no size is a real error.
  if (EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count)) {
    return TRUE;  // no printers at all
  }
  if (needed == 0) return FALSE;
  BYTE* buffer = Scratch(needed);
  if (!buffer || !EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer, needed, &needed, &count)) {
    return FALSE;
  }
  try {
    if (!driver_name) list.reserve(list.size() + count);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer);
    // Counting down from count-1 to 0 with i-- > 0 lists the last enumerated printer first and
    // never wraps the unsigned index.
    for (DWORD i = count; i-- > 0;) {
      const PRINTER_INFO_2A& printer = info[i];
      if (!printer.pPrinterName) continue;
      if (driver_name &&
          (!printer.pDriverName || std::strcmp(printer.pDriverName, driver_name) != 0)) {
        continue;
      }
      list.emplace_back(printer.pPrinterName);
    }
  } catch (const std::bad_alloc&) {
    // Names appended before the allocation failure stay in list.
    return platform::Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  return TRUE;
}

BOOL CPrinter::EnumPrinterNames(std::vector<std::string>& list) {
  return EnumPrinterNames(nullptr, list);
}

BOOL CPrinter::FindPrinter(const char* name) {
  if (!name) return platform::Fail(ERROR_INVALID_PARAMETER);
  std::vector<std::string> names;
  if (!EnumPrinterNames(names)) return FALSE;
  for (const std::string& candidate : names) {
    if (candidate == name) return TRUE;
  }
  return platform::Fail(ERROR_INVALID_PRINTER_NAME);
}

BOOL CPrinter::GetDriverPath(std::string& out) {
  const BYTE* info = ReadDriverInfo(3, sizeof(DRIVER_INFO_3A));
  if (!info) return FALSE;
  const char* path = reinterpret_cast<const DRIVER_INFO_3A*>(info)->pDriverPath;
  const char* slash = path ? std::strrchr(path, '/') : nullptr;
  // Keeps the path up to and including its last slash, so "/opt/drv/lib.so" gives "/opt/drv/". A
  // null path, or one without a slash, gives an empty string but still returns TRUE.
  out = slash ? std::string(path, slash + 1) : std::string();
  return TRUE;
}

BOOL CPrinter::GetPrinterHelpFile(std::string& out) {
  if (!GetDriverPath(out)) return FALSE;
  // GetDriverPath left the level-3 information in the scratch buffer.
  out += BaseName(reinterpret_cast<const DRIVER_INFO_3A*>(scratch_.data())->pHelpFile);
  return TRUE;
}
