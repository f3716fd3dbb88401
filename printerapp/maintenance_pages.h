// The printer's maintenance pages in the web interface: Clean printer queues
// the cleaning command as the toolbox's Clean Printer dialog does. Forms
// carry PAPPL's session token and the page needs PAPPL's authorization
// (the admin group when one is set).
#pragma once

#include <pappl/pappl.h>

namespace printerapp {

void AddMaintenancePages(pappl_printer_t* printer);

}  // namespace printerapp
