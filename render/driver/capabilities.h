// The capability blocks the engine receives at device creation.
#pragma once

#include "platform/gdi/ddi.h"
#include "render/driver/device.h"

namespace render {

GDIINFO BuildGdiInfo(const Device& d);
// Without the palette, which the device creates.
DEVINFO BuildDevInfo(HPALETTE palette);

}  // namespace render
