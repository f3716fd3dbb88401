// The printer's maintenance pages in the web interface: Clean printer queues
// the cleaning command as the toolbox's Clean Printer dialog does, Ribbon
// detects or chooses the installed ribbon, Calibration edits the printer's
// settings. Forms carry PAPPL's session token and the pages need PAPPL's
// authorization (the admin group when one is set).
#pragma once

#include <pappl/pappl.h>

#include <functional>
#include <string>

namespace printerapp {

void AddMaintenancePages(pappl_printer_t* printer);

// For a POST, the form checked for PAPPL's session token and handed to act:
// its outcome for the page, or "Invalid form data." when the token is wrong.
// Empty for any other request.
std::string PostedForm(pappl_client_t* client,
                       const std::function<std::string(int count, cups_option_t* form)>& act);
// A maintenance page's header with the outcome as a banner, and its end.
void PageStart(pappl_client_t* client, pappl_printer_t* printer, const char* title,
               const std::string& status);
void PageEnd(pappl_client_t* client);

}  // namespace printerapp
