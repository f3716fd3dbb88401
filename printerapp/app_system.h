// The printer application's PAPPL system: listeners on localhost and on the
// local socket, state in the package's state directory, the Orvane driver,
// our document filter, and one PAPPL printer per installed Orvane printer.
#pragma once

#include <pappl/pappl.h>

namespace printerapp {

// papplMainloop's system callback: options are the `server` sub-command's
// "-o name=value" pairs (server-port, log-level, admin-group, auth-service).
pappl_system_t* CreateSystem(int num_options, cups_option_t* options, void* context);

// Adds a PAPPL printer for every Orvane printer of the spooler that has
// none yet.
void AddMissingPrinters(pappl_system_t* system);

}  // namespace printerapp
