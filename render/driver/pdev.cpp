// Device and surface lifecycle.
#include <algorithm>
#include <cstring>

#include "common/devmode/settings_merge.h"
#include "platform/base/devmode.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "render/core/ribbon.h"
#include "render/driver/capabilities.h"
#include "render/driver/document.h"
#include "render/driver/engine.h"
#include "render/driver/entry_points.h"

namespace render {
namespace {

using namespace devmode;

// Frees what a device holds, in the order of its disable.
void Release(std::unique_ptr<Device> d) {
  // Each handle is freed only when set, so this serves a device that failed partway through
  // DrvEnablePDEV as well as a fully enabled one; the record itself is deleted when d leaves scope
  // at the end.
  Engine& e = CurrentEngine();
  if (d->driverModule) e.FreeModule(d->driverModule);
  if (d->defaultPalette) e.DeletePalette(d->defaultPalette);
  d->dataFileName.reset();
  if (d->drawingSurface) e.DeleteSurface(d->drawingSurface);
  DestroyPools(*d);
  d->documentName.reset();
  // Whatever still points at the record must not pass the check any more.
  d->deviceSignature = 0;
  d->self = d->selfEnd = nullptr;
}

// DEVINFO may be larger here than the engine's block; copy what it asks for.
template <typename T>
void CopyBlock(const T& block, void* out, ULONG size, std::size_t limit) {
  // Without a buffer nothing is written; otherwise the smallest of the three sizes is copied: size
  // 200, sizeof(T) 300 and limit 250 copy 200 bytes, while size 400 copies 250 and leaves the rest
  // of the caller's block untouched.
  if (!out) return;
  std::memcpy(out, &block, std::min<std::size_t>({size, sizeof(T), limit}));
}

}  // namespace

// Builds the device in a fixed order: record, driver module, settings with the caller's devmode
// merged over the defaults, geometry, palette, caps and devinfo blocks, then the data file name.
// Each failure passes the partial record to Release and returns null; on success the returned
// handle owns the record until DrvDisablePDEV.
DHPDEV DrvEnablePDEV(DEVMODEW* devmode, WCHAR*, ULONG pattern_count, HSURF* patterns,
                     ULONG caps_size, ULONG* caps, ULONG devinfo_size, DEVINFO* devinfo, HDEV,
                     WCHAR* device_name, HANDLE printer) {
  std::unique_ptr<Device> d;
  try {
    d = NewDevice(printer);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_OUTOFMEMORY);
    return nullptr;
  }
  Engine& e = CurrentEngine();
  DriverFiles files;
  // The module is stored in the record as soon as it loads so that any later failure frees it
  // through Release; LoadModule is skipped when GetPrinterDriver fails.
  if (!e.GetPrinterDriver(printer, files) || !(d->driverModule = e.LoadModule(files.driverPath))) {
    Release(std::move(d));
    return nullptr;
  }

  EngineFormSource forms(printer);
  FormResolver resolve = [&forms](SettingsRecord& r) { return ResolveForm(forms, r); };
  std::u16string name(device_name ? device_name : u"",
                      device_name ? platform::WLenBounded(device_name, kNameChars) : 0);
  // ok stops at the first failing step: a failed default build skips the merge and the geometry,
  // and all three failures end with ERROR_INVALID_DATA.
  bool ok = BuildDefaultSettings(resolve, d->settings, name);
  if (ok && devmode) {
    auto* bytes = reinterpret_cast<const std::uint8_t*>(devmode);
    ok = MergeSettings(resolve, d->settings, std::span(bytes, platform::DevmodeSize(devmode)));
  }
  ok = ok && ComputeGeometry(forms, d->settings, d->geometry);
  if (!ok) {
    Release(std::move(d));
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }

  HPALETTE palette = e.CreateRgbPalette();
  if (!palette) {
    Release(std::move(d));
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  if (d->defaultPalette) e.DeletePalette(d->defaultPalette);
  d->defaultPalette = palette;
  CopyBlock(BuildGdiInfo(*d), caps, caps_size, sizeof(GDIINFO));
  CopyBlock(BuildDevInfo(palette), devinfo, devinfo_size, sizeof(DEVINFO));

  if (files.dataFile.empty()) {
    Release(std::move(d));
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  d->dataFileName = files.dataFile;
  // No pattern brushes are supplied: each of the pattern_count slots is set to null, and a null
  // array is skipped.
  for (ULONG i = 0; patterns && i < pattern_count; ++i) patterns[i] = nullptr;
  return d.release();
}

void DrvCompletePDEV(DHPDEV pdev, HDEV hdev) {
  if (Device* d = CheckDevice(pdev)) d->engineDevice = hdev;
}

void DrvDisablePDEV(DHPDEV pdev) {
  // The checked pointer is owned again so that Release deletes the record after freeing its
  // handles.
  if (Device* d = CheckDevice(pdev)) Release(std::unique_ptr<Device>(d));
}

HSURF DrvEnableSurface(DHPDEV pdev) {
  Device* d = CheckDevice(pdev);
  if (!d) return nullptr;
  if (!CreatePools(*d)) {
    // The error is kept across the cleanup so the caller sees the cause of the failure, not
    // whatever the cleanup set.
    DWORD error = GetLastError();
    DrvDisableSurface(pdev);
    SetLastError(error);
    return nullptr;
  }
  const Geometry& g = d->geometry;
  const bool landscape = Landscape(d->settings);
  // Landscape swaps the sides: printable width 600 and length 1000 give 600 × 1000 in portrait and
  // 1000 × 600 in landscape.
  SIZEL size = landscape ? SIZEL{g.printableLength(), g.printableWidth()}
                         : SIZEL{g.printableWidth(), g.printableLength()};
  Engine& e = CurrentEngine();
  if (d->drawingSurface) e.DeleteSurface(d->drawingSurface);
  d->drawingSurface = e.CreateSurface(size);
  if (!d->drawingSurface) {
    DWORD error = GetLastError();
    DrvDisableSurface(pdev);
    SetLastError(error);
    return nullptr;
  }
  const auto& p = g.printableDots;
  const std::int32_t length = g.requestedLengthDots;
  // In landscape the rectangle is turned against the requested length: with length 1000 and p {10,
  // 20, 590, 980} it becomes {20, 10, 980, 590}; portrait keeps p as it is.
  d->surfaceRect =
      landscape ? std::array<std::int32_t, 4>{length - p[3], p[0], length - p[1], p[2]} : p;
  // Hooking TEXTOUT routes text drawn on this surface to DrvTextOut, where track data is taken
  // out.
  if (!e.AssociateSurface(d->drawingSurface, d->engineDevice, HOOK_TEXTOUT)) return nullptr;
  return d->drawingSurface;
}

void DrvDisableSurface(DHPDEV pdev) {
  Device* d = CheckDevice(pdev);
  if (!d) return;
  DestroyPools(*d);
  if (d->drawingSurface) CurrentEngine().DeleteSurface(d->drawingSurface);
  d->drawingSurface = nullptr;
}

BOOL DrvResetPDEV(DHPDEV old_pdev, DHPDEV new_pdev) {
  Device* old_d = CheckDevice(old_pdev);
  Device* new_d = CheckDevice(new_pdev);
  if (!old_d || !new_d) return platform::Fail(ERROR_INVALID_DATA);
  // A two-sided card whose front is done goes on with the new settings.
  const bool carry = TwoSided(old_d->settings) && (old_d->jobState & kDocStarted) &&
                     (old_d->pageCount & 1) && TwoSided(new_d->settings);
  // carry was worked out before EndDocument runs and needs an odd pageCount, so 1 or 3 pages carry
  // and 2 does not; kCarryJob is set on the old device first so that EndDocument sees it.
  if (old_d->jobState & kDocStarted) {
    if (carry) old_d->jobState |= kCarryJob;
    if (!EndDocument(*old_d, nullptr)) return FALSE;
  }
  if (carry) {
    // The pools move out of the old device and its members are reset to empty, so it no longer
    // holds them.
    StreamPool streams = std::move(old_d->panelStreams);
    BytePool tracks = std::move(old_d->magneticTracks);
    StreamPool pass_through = std::move(old_d->passThrough);
    old_d->panelStreams = {};
    old_d->magneticTracks = {};
    old_d->passThrough = {};
    new_d->settings.SetI32(off::kRibbonType, old_d->settings.I32(off::kRibbonType));
    new_d->pageCount = old_d->pageCount;
    // The front's panel data starts after its leading blank lines; without
    // the count the front would print shifted to the top.
    new_d->leadingBlankFront = old_d->leadingBlankFront;
    new_d->leadingBlankBack = old_d->leadingBlankBack;
    new_d->jobState |= kCarryJob;
    // Whether the new device had pools is read before DestroyPools clears them.
    const bool had_pools = new_d->lineScratch.exists();
    DestroyPools(*new_d);
    new_d->panelStreams = std::move(streams);
    new_d->magneticTracks = std::move(tracks);
    new_d->passThrough = std::move(pass_through);
    // A surface enabled before the reset has pools made for the new ribbon;
    // the card goes on with the old one, so they are made again.
    if (had_pools && !CreatePools(*new_d)) return FALSE;
  }
  return TRUE;
}

}  // namespace render
