// Binding an entry point by name at run time, as a program does for a host
// call that older hosts lack: the entries of every library the process has
// loaded, libplatform's among them.
#pragma once

namespace platform {

// The address of the named entry, or null with ERROR_PROC_NOT_FOUND.
void* FindLoadedProcedure(const char* name);

}  // namespace platform
