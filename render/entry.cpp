// Rendering driver library: the three exports. Everything else is reached
// through the function table DrvEnableDriver hands out.
#include "platform/gdi/ddi.h"
#include "render/driver/engine_eng.h"
#include "render/driver/entry_points.h"

#define DRIVER_EXPORT extern "C" __attribute__((visibility("default")))

DRIVER_EXPORT BOOL DrvQueryDriverInfo(DWORD mode, void* buffer, DWORD size, DWORD* needed) {
  return render::QueryDriverInfo(mode, buffer, size, needed);
}

DRIVER_EXPORT BOOL DrvEnableDriver(ULONG engine_version, ULONG size, DRVENABLEDATA* data) {
  render::UseEngine(render::EngEngineInstance());
  return render::EnableDriver(engine_version, size, data);
}

DRIVER_EXPORT void DrvDisableDriver() {}
