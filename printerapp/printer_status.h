// The printer's state as the language monitor keeps it, in IPP terms:
// "PrinterError" as printer-state-reasons, "RibbonInfo" as the ribbon
// supply, "CardCount" as the impressions counter.
#pragma once

#include <pappl/pappl.h>

#include <string>

#include "common/spooler_access/spooler_access.h"

namespace printerapp {

// The reasons a printer-error code stands for (NONE for code 1, no error).
pappl_preason_t ReasonsForError(int code);

// The driver's status callback: reads the printer's stored values.
bool UpdatePrinterStatus(pappl_printer_t* printer);

// Shows the printer's current error on the printer and, with its title, as
// the job's message while the job waits for it.
void ShowPrinterError(pappl_printer_t* printer,
                      const spooler_access::OpenedPrinter& spooler_printer, pappl_job_t* job);

// A stored printer-data value as text, empty when it is not there.
std::string StoredText(const spooler_access::OpenedPrinter& spooler_printer, const char* name);
// "Name=value;" field of a fielded value, empty when missing.
std::string Field(const std::string& fields, const std::string& name);

}  // namespace printerapp
