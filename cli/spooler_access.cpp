// What ends the command on the way to the spooler; the spooler calls
// themselves are the shared adapter's.
#include "cli/spooler_access.h"

#include <iostream>
#include <utility>

#include "cli/commands.h"
#include "platform/base/errors.h"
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

std::string PrinterOrDefault(const std::string& name) {
  if (!name.empty()) return name;
  RequireStore();
  bool named = false;
  if (auto found = spooler_access::ReadDefaultPrinter(&named)) return *found;
  if (named) Fail("cannot read the default printer");
  if (!AnyPrinterInstalled()) Fail("no printer is installed; `orvane install` installs one");
  Fail("no default printer; name one with --printer");
}

OpenedPrinter OpenOrFail(const std::string& name, Access access) {
  RequireStore();
  std::uint32_t error = 0;
  std::optional<OpenedPrinter> opened = OpenedPrinter::Open(name, access, &error);
  if (!opened) {
    if (error == ERROR_INVALID_PRINTER_NAME) Fail("no printer named \"" + name + "\"");
    Fail("cannot open the printer \"" + name + "\": " + Reason(error));
  }
  return std::move(*opened);
}

}  // namespace cli
