// The printer's Ribbon page: asks the printer which ribbon is installed, as
// the profile utility's ribbon selection does, or takes the one chosen from
// the six, and stores it as the printer's default ribbon.
#pragma once

#include <pappl/pappl.h>

namespace printerapp {

bool RibbonPage(pappl_client_t* client, void* data);

}  // namespace printerapp
