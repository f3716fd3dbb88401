/*
 * Resolves a name across every library the process has loaded through dlsym's default scope; a
 * null name or an absent symbol sets ERROR_PROC_NOT_FOUND.
 */
#include "platform/base/procedures.h"

#include <dlfcn.h>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace platform {

void* FindLoadedProcedure(const char* name) {
  void* symbol = name ? ::dlsym(RTLD_DEFAULT, name) : nullptr;
  if (!symbol) SetLastError(ERROR_PROC_NOT_FOUND);
  return symbol;
}

}  // namespace platform
