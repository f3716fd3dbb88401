/*
 * Sets the default printer and, after a removal, passes the default to the first remaining
 * printer.
 */
#include "cli/default_printer.h"

#include <iostream>

#include "cli/messages.h"
#include "cli/spooler_access.h"

namespace cli {

void MakeDefault(const std::string& printer) {
  if (const std::uint32_t error = SetDefaultPrinter(printer))
    Fail("cannot make " + Quoted(printer) + " the default printer: " + Reason(error));
  std::cout << Quoted(printer) << " is now the default printer\n";
}

void HandOnDefault(bool removed_was_default) {
  // Acts only when the removed printer was the default and no default is left.
  if (!removed_was_default || !DefaultPrinterName().empty()) return;
  std::uint32_t error = 0;
  const auto printers = ListPrinters(&error);
  if (!printers || printers->empty()) return;  // the last printer went
  MakeDefault(printers->front().name);
}

}  // namespace cli
