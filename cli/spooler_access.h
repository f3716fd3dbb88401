// The `orvane` command's door to the spooler: the tools' shared adapter
// (common/spooler_access), in the project's own types, and what ends the
// command when the store, the default printer or a named printer is not
// there. Errors come back as the platform's error codes, which cli::Reason
// words for people.
#pragma once

#include <string>

#include "cli/messages.h"
#include "common/spooler_access/spooler_access.h"

namespace cli {

using spooler_access::Access;
using spooler_access::AddPrinterOnPort;
using spooler_access::AnyPrinterInstalled;
using spooler_access::BaseSettings;
using spooler_access::DataText;
using spooler_access::DataValue;
using spooler_access::DefaultPrinterName;
using spooler_access::DeleteData;
using spooler_access::DeleteJob;
using spooler_access::InstalledPrinter;
using spooler_access::JobPrinted;
using spooler_access::ListPrinters;
using spooler_access::OpenedPrinter;
using spooler_access::PortOf;
using spooler_access::PrinterExists;
using spooler_access::QueuedJob;
using spooler_access::ReadData;
using spooler_access::ReadDefaultSettings;
using spooler_access::ReadQueue;
using spooler_access::ReadShortText;
using spooler_access::RemovePrinter;
using spooler_access::SetDefaultPrinter;
using spooler_access::StoreText;
using spooler_access::TrialMerge;

// Ends with the store's own message when the state cannot be opened.
void RequireStore();
// The named printer, or the default printer when name is empty; ends the
// command when there is none.
std::string PrinterOrDefault(const std::string& name);
// Opens the printer or ends the command: "no printer named ..." or "cannot
// open the printer ...: why".
OpenedPrinter OpenOrFail(const std::string& name, Access access);

}  // namespace cli
