// Choosing the default printer, and who takes over when it is removed, so
// that commands without --printer keep working while any printer is
// installed (DefaultPrinterName in cli/spooler_access.h says which it is).
#pragma once

#include <string>

namespace cli {

// Makes the printer the default and says so.
void MakeDefault(const std::string& printer);

// Called after a printer was removed: when it was the default and others
// remain, the first of them (in the order they were installed) becomes the
// default and the command says so.
void HandOnDefault(bool removed_was_default);

}  // namespace cli
