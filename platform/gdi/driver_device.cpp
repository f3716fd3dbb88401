/*
 * Brings up one device of a loaded driver in the order the interface needs. It makes the engine
 * device, calls DrvEnablePDEV to fill the capability blocks, binds, and calls DrvCompletePDEV. It
 * then calls DrvEnableSurface and locks the surface. A failed step returns null, and destroying
 * the partly built object undoes, in reverse, only the steps whose handles were set.
 */
#include "platform/gdi/driver_device.h"

#include <vector>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine_device.h"

namespace platform::gdi {
namespace {
constexpr ULONG kPatternCount = 6;  // the engine's standard hatch brushes
}

std::unique_ptr<DriverDevice> DriverDevice::Enable(std::shared_ptr<DriverLibrary> driver,
                                                   HANDLE printer,
                                                   const std::u16string& device_name,
                                                   const DEVMODEW* settings) {
  auto enable_pdev = driver->Get<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
  auto complete_pdev = driver->Get<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV);
  auto enable_surface = driver->Get<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
  // The two disable entries are checked up front because the destructor calls them without
  // checking.
  if (!enable_pdev || !complete_pdev || !enable_surface ||
      !driver->Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV) ||
      !driver->Get<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)) {
    Fail(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  auto device = std::make_unique<DriverDevice>(Key{});
  device->driver_ = std::move(driver);
  device->hdev_ = CreateEngineDevice();

  // The driver gets its own copy of the record; the caller's stays as it is.
  std::vector<std::uint8_t> record;
  if (settings) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(settings);
    record.assign(bytes, bytes + DevmodeSize(settings));
  }
  // A mutable copy, since the entry takes a non-const WCHAR*.
  std::u16string name = device_name;
  HSURF patterns[kPatternCount] = {};
  // With no settings the empty record goes as null; caps_ is passed as a ULONG buffer of
  // sizeof(GDIINFO) bytes.
  device->pdev_ = enable_pdev(record.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(record.data()),
                              nullptr, kPatternCount, patterns, sizeof(GDIINFO),
                              reinterpret_cast<ULONG*>(&device->caps_), sizeof(DEVINFO),
                              &device->info_, device->hdev_, name.data(), printer);
  if (!device->pdev_) return nullptr;
  // Binding before DrvCompletePDEV lets surfaces associated with hdev_ carry pdev_ in
  // SURFOBJ::dhpdev.
  BindEngineDevice(device->hdev_, device->pdev_);
  complete_pdev(device->pdev_, device->hdev_);

  device->hsurf_ = enable_surface(device->pdev_);
  if (!device->hsurf_) return nullptr;
  device->surface_ = EngLockSurface(device->hsurf_);
  // A surface that locks but is not 32 bits per pixel is still unlocked and disabled by the
  // destructor.
  if (!device->surface_ || device->surface_->iBitmapFormat != BMF_32BPP) {
    Fail(ERROR_INVALID_DATA);
    return nullptr;
  }
  device->hooks_ = SurfaceHooks(device->hsurf_);
  return device;
}

DriverDevice::~DriverDevice() {
  // Tearing down a half-made device must not hide why it failed.
  const DWORD error = GetLastError();
  if (surface_) EngUnlockSurface(surface_);
  // Keyed on hsurf_ rather than surface_, so a surface that failed to lock is still disabled.
  if (hsurf_) driver_->Get<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(pdev_);
  if (pdev_) driver_->Get<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(pdev_);
  if (hdev_) DeleteEngineDevice(hdev_);
  SetLastError(error);
}

}  // namespace platform::gdi
