#include "cli/default_printer.h"

#include <iostream>
#include <vector>

#include "cli/messages.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/spooler/spooler.h"

namespace cli {

std::string DefaultPrinterName() {
  DWORD size = 0;
  GetDefaultPrinterW(nullptr, &size);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  std::vector<WCHAR> buffer(size);
  if (!GetDefaultPrinterW(buffer.data(), &size)) return {};
  return platform::ToUtf8(buffer.data());
}

void MakeDefault(const std::string& printer) {
  if (!SetDefaultPrinterW(platform::ToWide(printer).c_str()))
    Fail("cannot make " + Quoted(printer) + " the default printer: " + Reason(GetLastError()));
  std::cout << Quoted(printer) << " is now the default printer\n";
}

void HandOnDefault(bool removed_was_default) {
  if (!removed_was_default || !DefaultPrinterName().empty()) return;
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 ||
      !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, buffer.data(), needed, &needed, &count) ||
      count == 0)
    return;  // the last printer went
  const auto* first = reinterpret_cast<const PRINTER_INFO_5W*>(buffer.data());
  MakeDefault(platform::ToUtf8(first->pPrinterName));
}

}  // namespace cli
