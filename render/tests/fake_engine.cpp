/*
 * Stands in for the spooler and graphics engine the driver calls. It counts loaded modules and
 * palettes so tests can check their release, keeps created surfaces by handle, and appends printed
 * bytes to written. Modules, palettes and surfaces all take handles from one counter, so none
 * repeats. TestDevice runs EnablePDEV, CompletePDEV and EnableSurface on top of it and undoes them
 * on destruction.
 */
#include "render/tests/fake_engine.h"

#include <algorithm>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "render/driver/entry_points.h"

namespace render::testing {

bool FakeEngine::GetPrinterDriver(HANDLE, DriverFiles& out) {
  if (failDriverInfo) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return false;
  }
  out.driverPath = u"libOvqNTdu.so";
  // Tests clear dataFile to make device creation fail with ERROR_INVALID_DATA.
  out.dataFile = dataFile;
  return true;
}

HANDLE FakeEngine::LoadModule(const std::u16string&) {
  ++liveModules;
  return reinterpret_cast<HANDLE>(nextHandle_++);
}

HPALETTE FakeEngine::CreateRgbPalette() {
  ++livePalettes;
  return reinterpret_cast<HPALETTE>(nextHandle_++);
}

HSURF FakeEngine::CreateSurface(SIZEL size) {
  auto s = std::make_unique<FakeSurface>();
  const std::size_t stride = 4 * static_cast<std::size_t>(size.cx);
  // Not zero-initialised in the engine either: start with a pattern.
  s->bits.assign(stride * size.cy, 0x5A);
  SURFOBJ& o = s->object;
  o.sizlBitmap = size;
  o.cjBits = static_cast<ULONG>(s->bits.size());
  o.pvBits = s->bits.data();
  o.pvScan0 = s->bits.data() + stride * (size.cy - 1);  // bottom-up
  o.lDelta = -static_cast<LONG>(stride);
  o.iBitmapFormat = BMF_32BPP;
  o.iType = STYPE_BITMAP;
  auto handle = reinterpret_cast<HSURF>(nextHandle_++);
  o.hsurf = handle;
  surfaces[handle] = std::move(s);
  return handle;
}

bool FakeEngine::WritePrinter(HANDLE, std::span<const std::uint8_t> bytes) {
  // A write that would pass the limit is refused whole, and nothing of it is appended.
  if (written.size() + bytes.size() > failWritesAfter) {
    SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
  written.insert(written.end(), bytes.begin(), bytes.end());
  return true;
}

SURFOBJ* FakeEngine::Surface(HSURF surface, DHPDEV pdev) {
  auto it = surfaces.find(surface);
  if (it == surfaces.end()) return nullptr;
  it->second->object.dhpdev = pdev;
  return &it->second->object;
}

TestDevice::TestDevice(FakeEngine& e, const devmode::SettingsRecord* settings) : engine(e) {
  devmode::SettingsRecord copy = settings ? *settings : devmode::SettingsRecord();
  // The driver gets a pointer into this local copy, not into the caller's record; with no settings
  // it gets a null DEVMODE.
  auto* dm = settings ? reinterpret_cast<DEVMODEW*>(copy.bytes().data()) : nullptr;
  HSURF patterns[3] = {reinterpret_cast<HSURF>(1), reinterpret_cast<HSURF>(1),
                       reinterpret_cast<HSURF>(1)};
  pdev = DrvEnablePDEV(dm, nullptr, 3, patterns, sizeof caps, reinterpret_cast<ULONG*>(&caps),
                       sizeof info, &info, nullptr, const_cast<WCHAR*>(u"Orvane Test"), nullptr);
  if (!pdev) return;
  DrvCompletePDEV(pdev, reinterpret_cast<HDEV>(0x77));
  HSURF s = DrvEnableSurface(pdev);
  if (s) surface = engine.Surface(s, pdev);
}

TestDevice::~TestDevice() {
  if (!pdev) return;
  DrvDisableSurface(pdev);
  DrvDisablePDEV(pdev);
}

void TestDevice::Fill(int left, int top, int right, int bottom, std::uint32_t pixel) const {
  SurfaceView v = view();
  for (int y = top; y < bottom; ++y) {
    // scan0 plus y times the negative delta puts y = 0 on the top row, although rows are stored
    // bottom-up.
    auto* row = reinterpret_cast<std::uint32_t*>(v.scan0 + std::ptrdiff_t{y} * v.delta);
    std::fill(row + left, row + right, pixel);
  }
}

}  // namespace render::testing
