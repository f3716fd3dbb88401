// The graphics-engine services the driver uses, behind one narrow interface:
// the shipped library forwards to the Eng* calls, tests install a fake that
// can also fail on purpose. UseEngine is the one test hook of this boundary.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/ddi.h"
#include "render/core/card_forms.h"

namespace render {

struct DriverFiles {
  std::u16string driverPath;
  std::u16string dataFile;
};

class Engine {
 public:
  virtual ~Engine() = default;
  // Level-2 driver information of the printer. False with the last error set.
  virtual bool GetPrinterDriver(HANDLE printer, DriverFiles& out) = 0;
  virtual HANDLE LoadModule(const std::u16string& path) = 0;
  virtual void FreeModule(HANDLE module) = 0;
  virtual DWORD GetPrinterData(HANDLE printer, const std::u16string& name,
                               std::span<std::uint8_t> buffer, DWORD* needed) = 0;
  virtual bool EnumForms(HANDLE printer, std::vector<CardForm>& out) = 0;
  virtual HPALETTE CreateRgbPalette() = 0;
  virtual void DeletePalette(HPALETTE palette) = 0;
  // A 32-bit bottom-up surface of that size, not zero-initialised.
  virtual HSURF CreateSurface(SIZEL size) = 0;
  virtual bool AssociateSurface(HSURF surface, HDEV hdev, FLONG hooks) = 0;
  virtual void DeleteSurface(HSURF surface) = 0;
  virtual bool WritePrinter(HANDLE printer, std::span<const std::uint8_t> bytes) = 0;
  virtual BOOL TextOut(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                       RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) = 0;
};

// The engine the driver talks to; set once by the library's entry (or by a test).
void UseEngine(Engine* engine);
Engine& CurrentEngine();

// Card list and system forms of one printer, through the engine.
class EngineFormSource final : public FormSource {
 public:
  explicit EngineFormSource(HANDLE printer) : printer_(printer) {}
  DWORD GetPrinterData(const std::u16string& name, std::span<std::uint8_t> buffer,
                       DWORD* needed) override {
    return CurrentEngine().GetPrinterData(printer_, name, buffer, needed);
  }
  bool EnumForms(std::vector<CardForm>& out) override {
    return CurrentEngine().EnumForms(printer_, out);
  }

 private:
  HANDLE printer_;
};

}  // namespace render
