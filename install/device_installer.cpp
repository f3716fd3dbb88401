// The device installer's sequence for a new printer device: for each
// installation function the co-installer is called first, then the class
// installer does the function's work, then the co-installer is called again
// if it asked for that. A co-installer error other than the post-processing
// request stops the installation.
#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <vector>

#include "install/driver_setup.h"
#include "platform/base/errors.h"
#include "platform/base/log.h"
#include "platform/setup/setupapi.h"

namespace install {
namespace {

// Owns a device information list, created empty and with no class, and destroyed along with this
// object. It also holds the one element added to the list, whose cbSize is set before any setup
// call uses it.
struct DeviceSet {
  HDEVINFO set = SetupDiCreateDeviceInfoList(nullptr, nullptr);
  SP_DEVINFO_DATA element{sizeof(SP_DEVINFO_DATA), {}, 0, 0};
  ~DeviceSet() { SetupDiDestroyDeviceInfoList(set); }
};

// This deleter closes the co-installer library on every return path. The device, declared after
// the library, is destroyed first.
struct CloseLibrary {
  void operator()(void* library) const { ::dlclose(library); }
};

// Always returns false, so callers can write return Fail(...) or end an expression with ||
// Fail(...). The error pointer may be null.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// The class installer's work for one function.
bool ClassInstall(DI_FUNCTION function, DeviceSet& device, const PackagePaths& paths,
                  const InstallOptions& options, InstallReport* report, std::string* error) {
  switch (function) {
    case DIF_SELECTBESTCOMPATDRV: {
      SP_DRVINFO_DATA_V1_A driver{};
      driver.cbSize = sizeof driver;
      driver.DriverType = SPDIT_CLASSDRIVER;
      // The structure is zero-initialised and each copy stops one byte short of its field, so
      // every name stays NUL-terminated.
      std::strncpy(driver.Description, kDriverName, sizeof driver.Description - 1);
      std::strncpy(driver.MfgName, "Talvik", sizeof driver.MfgName - 1);
      std::strncpy(driver.ProviderName, "Talvik", sizeof driver.ProviderName - 1);
      return SetupDiSetSelectedDriverA(device.set, &device.element, &driver, "ORVANE") ||
             Fail(error, "cannot select the driver for the device");
    }
    case DIF_INSTALLDEVICE: {
      InstallOptions printer = options;
      printer.apply_profile = false;  // the co-installer's utility applies it
      return InstallPrinter(paths, printer, report, error);
    }
    // Every other function, the finishing one included, needs no class work and succeeds.
    default: return true;
  }
}

}  // namespace

bool InstallNewDevice(const PackagePaths& paths, const InstallOptions& options,
                      InstallReport* report, std::string* error) {
  if (!WriteDriverSetupValues(paths, error)) return false;
  std::unique_ptr<void, CloseLibrary> library(
      ::dlopen(paths.Library(kCoInstallerFile).c_str(), RTLD_NOW | RTLD_LOCAL));
  auto co_installer =
      library ? reinterpret_cast<PFN_CoInstaller>(::dlsym(library.get(), "CoInstaller")) : nullptr;
  if (!co_installer)
    return Fail(error, "cannot load the co-installer " + paths.Library(kCoInstallerFile));

  DeviceSet device;
  const std::string device_id = "USBPRINT\\TalvikOrvane";
  if (!SetupDiCreateDeviceInfoA(device.set, device_id.c_str(), nullptr,
                                options.printer_name.c_str(), nullptr, 0, &device.element))
    return Fail(error, "cannot create the device");

  for (DI_FUNCTION function :
       {DIF_SELECTBESTCOMPATDRV, DIF_INSTALLDEVICE, DIF_NEWDEVICEWIZARD_FINISHINSTALL}) {
    // Each function gets a fresh context, so the first call always sees PostProcessing FALSE.
    COINSTALLER_CONTEXT_DATA context{FALSE, NO_ERROR, nullptr};
    const DWORD before = co_installer(function, device.set, &device.element, &context);
    if (before != NO_ERROR && before != ERROR_DI_POSTPROCESSING_REQUIRED)
      return Fail(error, "the co-installer refused step " + std::to_string(function));
    const bool installed = ClassInstall(function, device, paths, options, report, error);
    if (before == ERROR_DI_POSTPROCESSING_REQUIRED) {
      context.PostProcessing = TRUE;
      context.InstallResult = installed ? NO_ERROR : ERROR_GEN_FAILURE;
      // The second call's return is ignored. The class installer's result decides what happens
      // next, so a failed step stops only after the co-installer has been told about it.
      co_installer(function, device.set, &device.element, &context);
    }
    if (!installed) return false;
  }
  platform::log::Info(options.printer_name, 0, "installed as a new device");
  return true;
}

}  // namespace install
