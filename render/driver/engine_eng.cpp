// The shipped engine boundary: every service goes to the graphics engine's
// Eng* calls.
#include "render/driver/engine_eng.h"

#include <vector>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace render {
namespace {

// A null engine string becomes an empty one.
std::u16string Copy(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(); }

class EngEngine final : public Engine {
 public:
  bool GetPrinterDriver(HANDLE printer, DriverFiles& out) override {
    DWORD needed = 0;
    // The first call only asks for the size. A size smaller than the record means there is no
    // usable driver information, and the call returns false.
    EngGetPrinterDriver(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_2W)) return false;
    // Aligned for the record's pointers.
    std::vector<std::uint64_t> buffer((needed + 7) / 8);
    // Rounds up to whole 8-byte words: needed 13 gives two words, which is 16 bytes.
    auto* bytes = reinterpret_cast<BYTE*>(buffer.data());
    if (!EngGetPrinterDriver(printer, nullptr, 2, bytes, needed, &needed)) return false;
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(bytes);
    // The strings are copied out before the buffer is freed on return.
    out.driverPath = Copy(info->pDriverPath);
    out.dataFile = Copy(info->pDataFile);
    return true;
  }
  HANDLE LoadModule(const std::u16string& path) override {
    // The Eng call takes a non-const pointer, so it is given a local copy.
    std::u16string p = path;
    return EngLoadModule(p.data());
  }
  void FreeModule(HANDLE module) override { EngFreeModule(module); }
  DWORD GetPrinterData(HANDLE printer, const std::u16string& name, std::span<std::uint8_t> buffer,
                       DWORD* needed) override {
    std::u16string n = name;
    // The value type the engine reports is discarded. The engine's status code is returned as it
    // is, including when the buffer is too small and needed is set.
    DWORD type = 0;
    return EngGetPrinterData(printer, n.data(), &type, buffer.data(),
                             static_cast<DWORD>(buffer.size()), needed);
  }
  bool EnumForms(HANDLE printer, std::vector<CardForm>& out) override {
    DWORD needed = 0, returned = 0;
    // Asks for level-1 form records. No needed bytes means no forms, which gives an empty list and
    // success.
    EngEnumForms(printer, 1, nullptr, 0, &needed, &returned);
    out.clear();
    if (needed == 0) return true;
    std::vector<std::uint64_t> buffer((needed + 7) / 8);
    auto* bytes = reinterpret_cast<BYTE*>(buffer.data());
    if (!EngEnumForms(printer, 1, bytes, needed, &needed, &returned)) return false;
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(bytes);
    for (DWORD i = 0; i < returned; ++i) {
      const FORM_INFO_1W& f = forms[i];
      // Copies each form's flags, name, size and imageable rectangle into a CardForm.
      out.push_back({f.Flags, Copy(f.pName), f.Size.cx, f.Size.cy, f.ImageableArea.left,
                     f.ImageableArea.top, f.ImageableArea.right, f.ImageableArea.bottom});
    }
    return true;
  }
  HPALETTE CreateRgbPalette() override { return EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0); }
  void DeletePalette(HPALETTE palette) override { EngDeletePalette(palette); }
  HSURF CreateSurface(SIZEL size) override {
    // The row stride is 4 bytes per pixel. BMF_NOZEROINIT leaves the bits uninitialised, which is
    // why StartPage fills them.
    return EngCreateBitmap(size, 4 * size.cx, BMF_32BPP, BMF_NOZEROINIT | BMF_USERMEM, nullptr);
  }
  bool AssociateSurface(HSURF surface, HDEV hdev, FLONG hooks) override {
    return EngAssociateSurface(surface, hdev, hooks);
  }
  void DeleteSurface(HSURF surface) override { EngDeleteSurface(surface); }
  bool WritePrinter(HANDLE printer, std::span<const std::uint8_t> bytes) override {
    DWORD written = 0;
    // A short write counts as a failure and sets ERROR_WRITE_FAULT.
    if (EngWritePrinter(printer, const_cast<std::uint8_t*>(bytes.data()),
                        static_cast<DWORD>(bytes.size()), &written) &&
        written == bytes.size()) {
      return true;
    }
    return platform::Fail(ERROR_WRITE_FAULT);
  }
  BOOL TextOut(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
               RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) override {
    return EngTextOut(surface, str, font, clip, extra, opaque, fore, back, origin, mix);
  }
};

}  // namespace

// The function-local static is made on the first call and is the same object on every later call.
Engine* EngEngineInstance() {
  static EngEngine engine;
  return &engine;
}

}  // namespace render
