// One device of a loaded driver: the driver's device record, its capability
// blocks and its page surface, locked for drawing for the device's lifetime.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/ddi.h"
#include "platform/gdi/driver_library.h"

namespace platform::gdi {

class DriverDevice {
  struct Key {};

 public:
  // DrvEnablePDEV, DrvCompletePDEV and DrvEnableSurface. Null with the last
  // error set when the driver refuses or its table lacks an entry.
  static std::unique_ptr<DriverDevice> Enable(std::shared_ptr<DriverLibrary> driver, HANDLE printer,
                                              const std::u16string& device_name,
                                              const DEVMODEW* settings);
  explicit DriverDevice(Key) {}
  // DrvDisableSurface and DrvDisablePDEV.
  ~DriverDevice();
  DriverDevice(const DriverDevice&) = delete;
  DriverDevice& operator=(const DriverDevice&) = delete;

  const DriverLibrary& driver() const { return *driver_; }
  DHPDEV pdev() const { return pdev_; }
  SURFOBJ* surface() const { return surface_; }
  FLONG hooks() const { return hooks_; }
  const GDIINFO& caps() const { return caps_; }
  const DEVINFO& info() const { return info_; }

 private:
  std::shared_ptr<DriverLibrary> driver_;
  HDEV hdev_ = nullptr;
  DHPDEV pdev_ = nullptr;
  HSURF hsurf_ = nullptr;
  SURFOBJ* surface_ = nullptr;
  FLONG hooks_ = 0;
  GDIINFO caps_{};
  DEVINFO info_{};
};

}  // namespace platform::gdi
