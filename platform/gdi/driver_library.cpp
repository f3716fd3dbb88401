/*
 * Opens a driver library, calls its DrvEnableDriver and copies the returned function table into a
 * map keyed by function index, which Get reads; the destructor calls DrvDisableDriver, when
 * exported, before closing the library.
 */
#include "platform/gdi/driver_library.h"

#include <dlfcn.h>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace platform::gdi {

std::shared_ptr<DriverLibrary> DriverLibrary::Load(const std::string& path) {
  auto lib = std::make_shared<DriverLibrary>(Key{});
  lib->handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib->handle_) {
    Fail(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto enable = reinterpret_cast<PFN_DrvEnableDriver>(::dlsym(lib->handle_, "DrvEnableDriver"));
  if (!enable) {
    Fail(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  DRVENABLEDATA data{};
  // A refusal keeps the driver's last error; the destructor then only closes the library, since
  // disable_ is still unset.
  if (!enable(DDI_DRIVER_VERSION_NT5, sizeof(data), &data)) return nullptr;
  lib->disable_ = reinterpret_cast<PFN_DrvDisableDriver>(::dlsym(lib->handle_, "DrvDisableDriver"));
  if (data.c > 0 && !data.pdrvfn) {
    Fail(ERROR_INVALID_DATA);
    return nullptr;
  }
  // A repeated index keeps the later entry.
  for (ULONG i = 0; i < data.c; ++i) lib->table_[data.pdrvfn[i].iFunc] = data.pdrvfn[i].pfn;
  return lib;
}

DriverLibrary::~DriverLibrary() {
  if (!handle_) return;
  if (disable_) disable_();
  ::dlclose(handle_);
}

}  // namespace platform::gdi
