#include "cli/spooler_access.h"

#include <cstring>
#include <iostream>

#include "cli/commands.h"
#include "platform/base/byte_order.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/spooler/spooler.h"
#include "platform/store/database.h"

namespace cli {

void RequireStore() {
  if (!platform::store::Db()) Fail(platform::store::Problem());
  // A store that opened read-only (a full disk) still answers; say once why
  // nothing can be stored.
  static bool told = false;
  if (const std::string problem = platform::store::Problem(); !problem.empty() && !told) {
    told = true;
    std::cerr << CommandName() << ": " << problem << "\n";
  }
}

std::string PortOf(HANDLE printer) {
  DWORD needed = 0;
  GetPrinterA(printer, 5, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterA(printer, 5, buffer.data(), needed, &needed)) return {};
  return reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data())->pPortName;
}

bool AnyPrinterInstalled() {
  DWORD needed = 0, returned = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &returned);
  return needed > 0;
}

std::string PrinterOrDefault(const std::string& name) {
  if (!name.empty()) return name;
  RequireStore();
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    if (!AnyPrinterInstalled()) Fail("no printer is installed; `orvane install` installs one");
    Fail("no default printer; name one with --printer");
  }
  std::vector<WCHAR> buffer(size);
  if (!GetDefaultPrinterW(buffer.data(), &size)) Fail("cannot read the default printer");
  return platform::ToUtf8(buffer.data());
}

OpenedPrinter::OpenedPrinter(const std::string& name, DWORD access) {
  RequireStore();
  PRINTER_DEFAULTSA defaults{nullptr, nullptr, access};
  if (!OpenPrinterA(name.c_str(), &handle_, &defaults)) {
    if (GetLastError() == ERROR_INVALID_PRINTER_NAME) Fail("no printer named \"" + name + "\"");
    Fail("cannot open the printer \"" + name + "\": " + Reason(GetLastError()));
  }
}

OpenedPrinter::~OpenedPrinter() {
  if (handle_) ClosePrinter(handle_);
}

DataValue ReadData(HANDLE printer, const std::string& name) {
  DataValue v;
  DWORD needed = 0;
  v.error = GetPrinterDataA(printer, name.c_str(), &v.type, nullptr, 0, &needed);
  if (v.error != ERROR_MORE_DATA) return v;
  v.bytes.resize(needed);
  v.error = GetPrinterDataA(printer, name.c_str(), &v.type, v.bytes.data(), needed, &needed);
  v.bytes.resize(v.error == ERROR_SUCCESS ? needed : 0);
  return v;
}

std::string DataText(const DataValue& value) {
  const auto& b = value.bytes;
  if (value.type == REG_DWORD && b.size() == 4) return std::to_string(platform::LoadLE32(b.data()));
  // Narrow reads give texts as UTF-8 already; binary values are texts up to
  // their first NUL by convention.
  std::size_t n = 0;
  while (n < b.size() && b[n] != 0) ++n;
  return std::string(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace cli
