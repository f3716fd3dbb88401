// The engine boundary as a test double: card list and forms from a map,
// surfaces in plain memory (bottom-up like the engine's), printer writes
// collected in a buffer. Each service can be made to fail on purpose.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "render/driver/device.h"
#include "render/driver/engine.h"
#include "render/tests/fake_form_source.h"

namespace render::testing {

class FakeEngine final : public Engine {
 public:
  FakeEngine() { UseEngine(this); }
  ~FakeEngine() override { UseEngine(nullptr); }

  bool GetPrinterDriver(HANDLE, DriverFiles& out) override;
  HANDLE LoadModule(const std::u16string& path) override;
  void FreeModule(HANDLE) override { --liveModules; }
  DWORD GetPrinterData(HANDLE, const std::u16string& name, std::span<std::uint8_t> buffer,
                       DWORD* needed) override {
    return forms.GetPrinterData(name, buffer, needed);
  }
  bool EnumForms(HANDLE, std::vector<CardForm>& out) override { return forms.EnumForms(out); }
  HPALETTE CreateRgbPalette() override;
  void DeletePalette(HPALETTE) override { --livePalettes; }
  HSURF CreateSurface(SIZEL size) override;
  bool AssociateSurface(HSURF, HDEV, FLONG hooks) override {
    lastHooks = hooks;
    return true;
  }
  void DeleteSurface(HSURF surface) override { surfaces.erase(surface); }
  bool WritePrinter(HANDLE, std::span<const std::uint8_t> bytes) override;
  BOOL TextOut(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
               MIX) override {
    ++drawnTexts;
    return TRUE;
  }

  // The surface object the engine would hand the driver for a device.
  SURFOBJ* Surface(HSURF surface, DHPDEV pdev);

  FakeFormSource forms;
  std::u16string dataFile = u"OvqNTdu.dat";
  bool failDriverInfo = false;
  std::vector<std::uint8_t> written;
  std::size_t failWritesAfter = SIZE_MAX;  // bytes accepted before writes fail
  int liveModules = 0;
  int livePalettes = 0;
  int drawnTexts = 0;
  FLONG lastHooks = 0;

  struct FakeSurface {
    std::vector<std::uint8_t> bits;
    SURFOBJ object{};
  };
  std::map<HSURF, std::unique_ptr<FakeSurface>> surfaces;

 private:
  std::uintptr_t nextHandle_ = 0x1000;
};

// One device with its surface through the driver's own entry points.
class TestDevice {
 public:
  TestDevice(FakeEngine& engine, const devmode::SettingsRecord* settings);
  ~TestDevice();
  TestDevice(const TestDevice&) = delete;
  TestDevice& operator=(const TestDevice&) = delete;

  bool ok() const { return pdev != nullptr && surface != nullptr; }
  Device& device() const { return *static_cast<Device*>(pdev); }
  SurfaceView view() const { return ViewOf(*surface); }
  // Paints a rectangle of surface pixels (surface coordinates, top-down).
  void Fill(int left, int top, int right, int bottom, std::uint32_t pixel) const;

  FakeEngine& engine;
  GDIINFO caps{};
  DEVINFO info{};
  DHPDEV pdev = nullptr;
  SURFOBJ* surface = nullptr;
};

}  // namespace render::testing
