// Bitmaps and their association with a driver's device.
#include <atomic>
#include <cstring>
#include <limits>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine_device.h"
#include "platform/gdi/engine_objects.h"

namespace platform::gdi {

// Each table is a function-local static, built on first use, so callers never depend on the order
// in which files are initialised.
HandleTable<EngineDevice>& EngineDevices() {
  static HandleTable<EngineDevice> table;
  return table;
}

HandleTable<EngineSurface>& EngineSurfaces() {
  static HandleTable<EngineSurface> table;
  return table;
}

// Matches by the address of the embedded SURFOBJ, which is the pointer EngLockSurface hands out; a
// surface marked deleted is not found.
EngineSurface* FindSurfaceObject(const SURFOBJ* obj) {
  if (!obj) return nullptr;
  return EngineSurfaces().FindIf(
      [obj](const EngineSurface& s) { return &s.obj == obj && !s.deleted; });
}

HDEV CreateEngineDevice() { return EngineDevices().Add(std::make_unique<EngineDevice>()); }

// A pdev bound after EngAssociateSurface reaches the surface at its next EngLockSurface.
BOOL BindEngineDevice(HDEV hdev, DHPDEV pdev) {
  EngineDevice* device = EngineDevices().Find(hdev);
  if (!device) return Fail(ERROR_INVALID_HANDLE);
  device->pdev = pdev;
  return TRUE;
}

void DeleteEngineDevice(HDEV hdev) { EngineDevices().Remove(hdev); }

// Returns 0 for an unknown or deleted handle.
FLONG SurfaceHooks(HSURF surface) {
  EngineSurface* s = EngineSurfaces().Find(surface);
  return s && !s->deleted ? s->hooks : 0;
}

namespace {

EngineSurface* FindLive(HSURF handle) {
  EngineSurface* s = EngineSurfaces().Find(handle);
  return s && !s->deleted ? s : nullptr;
}

// Each bitmap's iUniq comes from here, starting at 1; the counter is atomic so concurrent creation
// gets distinct values.
std::atomic<ULONG> g_next_uniq{1};

}  // namespace

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" HBITMAP EngCreateBitmap(SIZEL size, LONG width, ULONG format, FLONG flags, void* bits) {
  if (format != BMF_32BPP || size.cx <= 0 || size.cy <= 0) {
    platform::Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The stride must hold a whole line and keep lines 32-bit aligned.
  const std::uint64_t line = std::uint64_t{4} * static_cast<std::uint64_t>(size.cx);
  const std::int64_t signed_width = width;
  // Example: cx = 100 gives a line of 400 bytes; width 0 uses 400, width -512 gives a stride of
  // 512, and width 402 is refused because it is not a multiple of 4.
  const std::uint64_t stride =
      width == 0 ? line
                 : static_cast<std::uint64_t>(signed_width < 0 ? -signed_width : signed_width);
  const std::uint64_t total = stride * static_cast<std::uint64_t>(size.cy);
  // The total must fit in a LONG because cjBits and the signed lDelta hold it or the stride.
  if (stride < line || stride % 4 != 0 ||
      total > static_cast<std::uint64_t>(std::numeric_limits<LONG>::max())) {
    platform::Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }

  auto surface = std::make_unique<EngineSurface>();
  auto* base = static_cast<std::uint8_t*>(bits);
  // Bits passed in by the caller stay the caller's; only bits allocated here are owned by the
  // surface and freed with it.
  if (!base) {
    // BMF_NOZEROINIT skips zeroing the new memory.
    surface->owned_bits = (flags & BMF_NOZEROINIT)
                              ? std::make_unique_for_overwrite<std::uint8_t[]>(total)
                              : std::make_unique<std::uint8_t[]>(total);
    base = surface->owned_bits.get();
  }
  SURFOBJ& obj = surface->obj;
  obj.sizlBitmap = size;
  obj.cjBits = static_cast<ULONG>(total);
  obj.pvBits = base;
  // Bottom-up unless asked otherwise: the top line sits at the end.
  if (flags & BMF_TOPDOWN) {
    obj.pvScan0 = base;
    obj.lDelta = static_cast<LONG>(stride);
  } else {
    // With cy = 3 and a stride of 400, pvScan0 = base + 800 and lDelta = -400, so row 0 is the
    // last 400 bytes.
    obj.pvScan0 = base + (static_cast<std::uint64_t>(size.cy) - 1) * stride;
    obj.lDelta = -static_cast<LONG>(stride);
  }
  obj.iUniq = g_next_uniq++;
  obj.iBitmapFormat = format;
  obj.iType = STYPE_BITMAP;
  obj.fjBitmap = static_cast<USHORT>(flags & BMF_TOPDOWN);
  std::shared_ptr<EngineSurface> added = std::move(surface);
  // The table shares ownership, and the handle it issues is stored back in the object.
  added->obj.hsurf = EngineSurfaces().Add(added);
  return added->obj.hsurf;
}

extern "C" BOOL EngDeleteSurface(HSURF handle) {
  EngineSurface* s = FindLive(handle);
  if (!s) return platform::Fail(ERROR_INVALID_HANDLE);
  // A surface somebody still holds locked lives on until the last unlock.
  if (s->locks > 0) {
    // deleted hides the surface from every lookup, and EngUnlockSurface removes it at the last
    // unlock.
    s->deleted = true;
  } else {
    EngineSurfaces().Remove(handle);
  }
  return TRUE;
}

extern "C" BOOL EngAssociateSurface(HSURF handle, HDEV hdev, FLONG hooks) {
  EngineSurface* s = FindLive(handle);
  EngineDevice* device = EngineDevices().Find(hdev);
  // The device's current pdev is copied in; a later call can replace the association and the
  // hooks.
  if (!s || !device) return platform::Fail(ERROR_INVALID_HANDLE);
  s->hooks = hooks;
  s->obj.hdev = hdev;
  s->obj.dhpdev = device->pdev;
  return TRUE;
}

extern "C" SURFOBJ* EngLockSurface(HSURF handle) {
  EngineSurface* s = FindLive(handle);
  if (!s) {
    platform::Fail(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The device may have been bound after the association.
  if (EngineDevice* device = EngineDevices().Find(s->obj.hdev)) s->obj.dhpdev = device->pdev;
  ++s->locks;
  return &s->obj;
}

// Only surfaces with outstanding locks match, so an extra unlock fails with ERROR_INVALID_HANDLE
// instead of driving the count below zero.
extern "C" void EngUnlockSurface(SURFOBJ* obj) {
  EngineSurface* s = EngineSurfaces().FindIf(
      [obj](const EngineSurface& e) { return obj && &e.obj == obj && e.locks > 0; });
  if (!s) {
    platform::Fail(ERROR_INVALID_HANDLE);
    return;
  }
  if (--s->locks == 0 && s->deleted) EngineSurfaces().Remove(s->obj.hsurf);
}
