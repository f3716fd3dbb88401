// DocumentProperties: the driver's user-interface module (the driver
// record's configuration file) answers for the driver's settings records.
#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/ui_module.h"

namespace {

// The module's entry of that name; null with the last error set. Modules
// stay loaded: their records and dialogs may be in use by the caller.
void* ModuleEntry(HANDLE printer, const char* entry) {
  auto handle = platform::spooler::CheckHandle(printer);
  if (!handle) return nullptr;
  auto row = platform::spooler::LoadPrinter(handle->name);
  if (!row) return nullptr;
  auto driver = platform::spooler::LoadDriver(row->driver);
  if (!driver) return nullptr;
  if (driver->config_file.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  static std::mutex mu;
  static std::map<std::string, void*> modules;
  std::lock_guard<std::mutex> lock(mu);
  void*& module = modules[driver->config_file];
  if (!module) module = ::dlopen(driver->config_file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    modules.erase(driver->config_file);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  void* fn = ::dlsym(module, entry);
  if (!fn) SetLastError(ERROR_PROC_NOT_FOUND);
  return fn;
}

}  // namespace

extern "C" {

LONG DocumentPropertiesW(void* window, HANDLE printer, const WCHAR* device_name, DEVMODEW* out,
                         const DEVMODEW* in, DWORD mode) {
  auto fn =
      reinterpret_cast<PFN_DrvDocumentPropertiesW>(ModuleEntry(printer, kDrvDocumentPropertiesW));
  return fn ? fn(window, printer, device_name, out, in, mode) : -1;
}

LONG DocumentPropertiesA(void* window, HANDLE printer, const char* device_name, DEVMODEA* out,
                         const DEVMODEA* in, DWORD mode) {
  auto fn =
      reinterpret_cast<PFN_DrvDocumentPropertiesA>(ModuleEntry(printer, kDrvDocumentPropertiesA));
  return fn ? fn(window, printer, device_name, out, in, mode) : -1;
}

}  // extern "C"
