// Exports of the co-installer library: the device installer's co-installer
// entry and the printer installation's vendor setup routine.
#include <string>

#include "coinstall/co_installer.h"

extern "C" {

__attribute__((visibility("default"))) DWORD CoInstaller(DI_FUNCTION function, HDEVINFO set,
                                                         SP_DEVINFO_DATA* element,
                                                         COINSTALLER_CONTEXT_DATA* context) {
  return coinstall::CoInstaller(function, set, element, context);
}

// The form of a routine started through the host's library runner: the
// command-line text is the new printer's name.
__attribute__((visibility("default"))) void VendorSetup(void* /*window*/, void* /*instance*/,
                                                        const char* command_line, int /*show*/) {
  coinstall::VendorSetup(command_line ? command_line : "");
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&CoInstaller), PFN_CoInstaller>);
