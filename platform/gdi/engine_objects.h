// Engine-internal view of the objects behind the handles of surface.cpp.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/handle_table.h"
#include "platform/gdi/ddi.h"

namespace platform::gdi {

struct EngineDevice {
  DHPDEV pdev = nullptr;
};

struct EngineSurface {
  SURFOBJ obj{};
  std::unique_ptr<std::uint8_t[]> owned_bits;  // empty when the caller gave the memory
  FLONG hooks = 0;
  int locks = 0;
  bool deleted = false;  // freed at the last unlock
};

HandleTable<EngineDevice>& EngineDevices();
HandleTable<EngineSurface>& EngineSurfaces();

// The live surface whose SURFOBJ this is, or null.
EngineSurface* FindSurfaceObject(const SURFOBJ* obj);

}  // namespace platform::gdi
