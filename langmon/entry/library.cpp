// Language monitor library: the one export the spooler looks for, and the
// library start that the host's DLL entry would do.
#include <dlfcn.h>

#include "langmon/entry/entry_points.h"
#include "langmon/entry/port_list.h"
#include "langmon/entry/real_spooler_calls.h"

namespace {

langmon::RealSpoolerCalls g_spooler;

// Runs when the library is loaded: remember the module, set up the port list
// and its lock, and reach the spooler through the platform.
__attribute__((constructor)) void LibraryStart() {
  Dl_info info{};
  void* module = dladdr(reinterpret_cast<void*>(&LibraryStart), &info) ? info.dli_fbase : nullptr;
  langmon::ModuleStart(module);
  langmon::SetSpooler(&g_spooler);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) MONITOREX* InitializePrintMonitor(
    WCHAR* registry_root) {
  return langmon::InitializePrintMonitor(registry_root);
}
