/*
 * Holds the one engine the driver talks to. It starts as a built-in engine whose services all fail
 * with ERROR_INVALID_FUNCTION, until UseEngine installs another.
 */
#include "render/driver/engine.h"

#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace render {
namespace {

// Stands in until an engine is installed: every service fails.
class NoEngine final : public Engine {
 public:
  bool GetPrinterDriver(HANDLE, DriverFiles&) override {
    return platform::Fail(ERROR_INVALID_FUNCTION);
  }
  HANDLE LoadModule(const std::u16string&) override { return Fail(); }
  void FreeModule(HANDLE) override {}
  // Returns the error code as its result, without setting the last error.
  DWORD GetPrinterData(HANDLE, const std::u16string&, std::span<std::uint8_t>, DWORD*) override {
    return ERROR_INVALID_FUNCTION;
  }
  bool EnumForms(HANDLE, std::vector<CardForm>&) override {
    return platform::Fail(ERROR_INVALID_FUNCTION);
  }
  HPALETTE CreateRgbPalette() override { return Fail(); }
  void DeletePalette(HPALETTE) override {}
  HSURF CreateSurface(SIZEL) override { return Fail(); }
  bool AssociateSurface(HSURF, HDEV, FLONG) override {
    return platform::Fail(ERROR_INVALID_FUNCTION);
  }
  void DeleteSurface(HSURF) override {}
  bool WritePrinter(HANDLE, std::span<const std::uint8_t>) override {
    return platform::Fail(ERROR_INVALID_FUNCTION);
  }
  BOOL TextOut(SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*,
               MIX) override {
    return platform::Fail(ERROR_INVALID_FUNCTION);
  }

 private:
  // Sets the last error and yields null for the services that return a handle.
  static void* Fail() {
    SetLastError(ERROR_INVALID_FUNCTION);
    return nullptr;
  }
};

NoEngine g_none;
Engine* g_engine = &g_none;

}  // namespace

// Passing null restores the failing built-in engine, so CurrentEngine always has an engine to
// return.
void UseEngine(Engine* engine) { g_engine = engine ? engine : &g_none; }

Engine& CurrentEngine() { return *g_engine; }

}  // namespace render
