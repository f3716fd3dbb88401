// Our pages in PAPPL's web interface, beside its own: the printer's status
// with the error's texts and the ribbon level.
#pragma once

#include <pappl/pappl.h>

namespace printerapp {

// Adds the printer's pages and their links; called for each new printer.
void AddPrinterPages(pappl_printer_t* printer);

}  // namespace printerapp
