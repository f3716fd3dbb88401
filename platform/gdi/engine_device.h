// The engine's own device objects (HDEV) and what it remembers of surfaces.
// The application side makes one engine device per driver device; tests that
// drive a driver directly can make one the same way.
#pragma once

#include "platform/gdi/ddi.h"

namespace platform::gdi {

// A new engine device, not yet bound to a driver device.
HDEV CreateEngineDevice();
// Records the driver's device record for an engine device: surfaces
// associated with it carry that record in SURFOBJ::dhpdev.
BOOL BindEngineDevice(HDEV hdev, DHPDEV pdev);
void DeleteEngineDevice(HDEV hdev);

// The hooks a driver asked for when it associated the surface; 0 for a
// surface that is unknown or not associated.
FLONG SurfaceHooks(HSURF surface);

}  // namespace platform::gdi
