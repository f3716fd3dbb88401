// Document and page flow on a checked device. The surface view is absent
// when a reset ends the old device's document: then a blank back page needs
// no pixels, since it is never converted.
#pragma once

#include "render/driver/device.h"

namespace render {

bool StartDocument(Device& d, const WCHAR* name);
bool StartPage(Device& d, const SurfaceView* surface);
bool SendPage(Device& d, const SurfaceView* surface);
bool EndDocument(Device& d, const SurfaceView* surface);

}  // namespace render
