// The co-installer's two entry points, behind the exported names: the device
// installer's step at the end of the new-device wizard, and the printer
// installation's vendor setup with the new printer's name. Either runs the
// profile utility for one printer of the driver; neither ever fails the
// installation.
#pragma once

#include <string>

#include "platform/setup/setupapi.h"

namespace coinstall {

DWORD CoInstaller(DI_FUNCTION function, HDEVINFO set, SP_DEVINFO_DATA* element,
                  COINSTALLER_CONTEXT_DATA* context);

void VendorSetup(const std::string& printer_name);

}  // namespace coinstall
