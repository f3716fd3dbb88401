// Checks PAPPL cannot make for us: the magnetic track texts of Print-Job,
// Validate-Job and Create-Job, checked as `orvane print --track1..3` checks
// them, so a bad track is refused before a job exists.
#pragma once

#include <pappl/pappl.h>

namespace printerapp {

// The system's operation callback: true when it answered the request.
bool CheckJobAttributes(pappl_client_t* client, void* context);

}  // namespace printerapp
