// A stand-in rendering driver for the application-side tests. It logs every
// call the engine makes, copies each sent page as it reads it through
// pvScan0/lDelta, takes text that starts with "~" (as the card driver's
// magnetic capture does) and hands everything else to the engine's default
// text drawing. Tests read the log through FakeDriverLog.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/gdi/ddi.h"

// Default visibility keeps these names in the library's dynamic symbol table, where a loader can
// look them up.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Page size in pixels, reported as the device's resolution and used for the surface.
constexpr LONG kWidth = 64, kHeight = 40;

// Per-device state handed to the engine as the DHPDEV. The engine passes it back in each call and,
// after association, in SURFOBJ::dhpdev.
struct Device {
  HANDLE printer = nullptr;
  HDEV hdev = nullptr;
  HSURF surface = nullptr;
  HPALETTE palette = nullptr;
};

// Owns every device from EnablePDEV until DisablePDEV.
std::vector<std::unique_ptr<Device>> g_devices;
std::string g_log;
std::vector<std::uint8_t> g_page;  // last sent page, top line first
std::string g_fail;                // the next call of this name fails

// Whether a planned failure hits this call; it then sets the last error.
bool Failing(const std::string& call, DWORD error) {
  // One-shot: a match clears g_fail, so only the next call of that name fails.
  if (g_fail != call) return false;
  g_fail.clear();
  SetLastError(error);
  return true;
}

void Log(const std::string& line) { g_log += line + "\n"; }

// dhpdev is set only on surfaces associated with a device. EnableSurface associates using the hdev
// stored by CompletePDEV, so CompletePDEV has to run first.
Device* DeviceOf(SURFOBJ* so) { return so ? static_cast<Device*>(so->dhpdev) : nullptr; }

DHPDEV EnablePDEV(DEVMODEW* dm, WCHAR*, ULONG, HSURF*, ULONG caps_size, ULONG* caps,
                  ULONG info_size, DEVINFO* info, HDEV, WCHAR* name, HANDLE printer) {
  Log("EnablePDEV name=" + platform::ToUtf8(name) + " devmode=" + (dm ? "yes" : "no") +
      " caps=" + std::to_string(caps_size) + " info=" + std::to_string(info_size));
  if (Failing("EnablePDEV", ERROR_INVALID_DATA)) return nullptr;
  GDIINFO gi{};
  gi.ulHorzRes = kWidth;
  gi.ulVertRes = kHeight;
  gi.ulLogPixelsX = gi.ulLogPixelsY = 300;
  // Copies no more than the caller's buffer holds, and no more than the structure has.
  std::memcpy(caps, &gi, std::min<ULONG>(caps_size, sizeof(gi)));
  // Aggregate initialisation stores the printer handle in the first field and leaves the rest
  // null.
  auto* device = g_devices.emplace_back(std::make_unique<Device>(Device{printer})).get();
  device->palette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  DEVINFO di{};
  di.iDitherFormat = BMF_32BPP;
  di.hpalDefault = device->palette;
  std::memcpy(info, &di, std::min<ULONG>(info_size, sizeof(di)));
  return device;
}

void CompletePDEV(DHPDEV pdev, HDEV hdev) {
  static_cast<Device*>(pdev)->hdev = hdev;
  Log("CompletePDEV");
}

void DisablePDEV(DHPDEV pdev) {
  auto* device = static_cast<Device*>(pdev);
  EngDeletePalette(device->palette);
  // Destroys the Device, so the pdev pointer must not be used after this.
  std::erase_if(g_devices, [device](const auto& d) { return d.get() == device; });
  Log("DisablePDEV");
}

HSURF EnableSurface(DHPDEV pdev) {
  auto* device = static_cast<Device*>(pdev);
  device->surface =
      EngCreateBitmap({kWidth, kHeight}, 4 * kWidth, BMF_32BPP, BMF_NOZEROINIT, nullptr);
  EngAssociateSurface(device->surface, device->hdev, HOOK_TEXTOUT);
  Log("EnableSurface");
  return device->surface;
}

void DisableSurface(DHPDEV pdev) {
  auto* device = static_cast<Device*>(pdev);
  EngDeleteSurface(device->surface);
  device->surface = nullptr;
  Log("DisableSurface");
}

BOOL ResetPDEV(DHPDEV, DHPDEV) {
  Log("ResetPDEV");
  return TRUE;
}

BOOL StartDoc(SURFOBJ* so, WCHAR* name, DWORD job) {
  Log("StartDoc name=" + platform::ToUtf8(name) + " job=" + (job ? "set" : "none") +
      " device=" + (DeviceOf(so) ? "yes" : "no"));
  return TRUE;
}

BOOL EndDoc(SURFOBJ*, FLONG) {
  Log("EndDoc");
  return !Failing("EndDoc", ERROR_WRITE_FAULT);
}

BOOL StartPage(SURFOBJ* so) {
  for (LONG y = 0; y < so->sizlBitmap.cy; ++y)
    std::memset(static_cast<std::uint8_t*>(so->pvScan0) + y * so->lDelta, 0xFF, 4 * kWidth);
  Log("StartPage");
  return TRUE;
}

BOOL SendPage(SURFOBJ* so) {
  g_page.clear();
  for (LONG y = 0; y < so->sizlBitmap.cy; ++y) {
    const auto* line = static_cast<const std::uint8_t*>(so->pvScan0) + y * so->lDelta;
    // Copies only the width's bytes of each line, so g_page holds 64 × 40 pixels, top line first.
    g_page.insert(g_page.end(), line, line + 4 * so->sizlBitmap.cx);
  }
  char data[] = "PAGE\n";
  DWORD written = 0;
  // Five bytes: the text without its terminating zero.
  const BOOL ok = EngWritePrinter(DeviceOf(so)->printer, data, 5, &written);
  // A failed write logs zero and fails the page.
  Log(std::string("SendPage written=") + std::to_string(ok ? written : 0));
  return ok;
}

BOOL TextOut(SURFOBJ* so, STROBJ* str, FONTOBJ* fo, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
             BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* org, MIX mix) {
  std::string text;
  for (ULONG i = 0; i < str->cGlyphs; ++i) {
    // Glyph indices are logged as numbers, each followed by a space; characters are logged as one
    // byte each.
    text += (str->flAccel & SO_GLYPHINDEX_TEXTOUT) ? std::to_string(str->pwszOrg[i]) + " "
                                                   : std::string(1, char(str->pwszOrg[i]));
  }
  const RECTL& bk = str->rclBkGround;
  Log("TextOut " + std::string((str->flAccel & SO_GLYPHINDEX_TEXTOUT) ? "glyphs=" : "chars=") +
      text + " bk=" + std::to_string(bk.left) + "," + std::to_string(bk.top) + "," +
      std::to_string(bk.right) + "," + std::to_string(bk.bottom) +
      " opaque=" + (opaque ? "yes" : "no"));
  const bool marker =
      str->cGlyphs > 0 && (str->pwszOrg[0] == u'~' ||
                           ((str->flAccel & SO_GLYPHINDEX_TEXTOUT) && str->pwszOrg[0] == 97));
  // Marked text is reported as drawn and leaves the surface untouched.
  if (marker) return TRUE;
  return EngTextOut(so, str, fo, clip, extra, opaque, fore, back, org, mix);
}

ULONG Escape(SURFOBJ*, ULONG escape, ULONG in_size, void* in, ULONG, void*) {
  std::string bytes(static_cast<const char*>(in), in_size);
  Log("Escape " + std::to_string(escape) + " size=" + std::to_string(in_size) +
      (escape == PASSTHROUGH && in_size > 2 ? " data=" + bytes.substr(2) : ""));
  // Reports the whole input as handled.
  return in_size;
}

// The engine finds each function by its index in this table.
DRVFN g_table[] = {
    {INDEX_DrvEnablePDEV, reinterpret_cast<void*>(&EnablePDEV)},
    {INDEX_DrvCompletePDEV, reinterpret_cast<void*>(&CompletePDEV)},
    {INDEX_DrvDisablePDEV, reinterpret_cast<void*>(&DisablePDEV)},
    {INDEX_DrvEnableSurface, reinterpret_cast<void*>(&EnableSurface)},
    {INDEX_DrvDisableSurface, reinterpret_cast<void*>(&DisableSurface)},
    {INDEX_DrvResetPDEV, reinterpret_cast<void*>(&ResetPDEV)},
    {INDEX_DrvStartDoc, reinterpret_cast<void*>(&StartDoc)},
    {INDEX_DrvEndDoc, reinterpret_cast<void*>(&EndDoc)},
    {INDEX_DrvStartPage, reinterpret_cast<void*>(&StartPage)},
    {INDEX_DrvSendPage, reinterpret_cast<void*>(&SendPage)},
    {INDEX_DrvTextOut, reinterpret_cast<void*>(&TextOut)},
    {INDEX_DrvEscape, reinterpret_cast<void*>(&Escape)},
};

}  // namespace

FAKE_EXPORT BOOL DrvEnableDriver(ULONG version, ULONG size, DRVENABLEDATA* data) {
  // Older interface versions, or a data buffer shorter than 12 bytes, fail with
  // ERROR_BAD_DRIVER_LEVEL.
  if (version < DDI_DRIVER_VERSION_NT5 || size < 12) return platform::Fail(ERROR_BAD_DRIVER_LEVEL);
  data->iDriverVersion = DDI_DRIVER_VERSION_NT5;
  // The entry count is computed from the array, so it follows any added entry.
  data->c = sizeof(g_table) / sizeof(g_table[0]);
  data->pdrvfn = g_table;
  return TRUE;
}

FAKE_EXPORT void DrvDisableDriver() {}

// The same library stands in for the printer's user-interface module.
FAKE_EXPORT int DrvDocumentEvent(HANDLE, void*, int event, ULONG, void*, ULONG, void*) {
  Log("DocumentEvent " + std::to_string(event));
  return 1;
}

// Test access: the call log, the last page, and a planned failure.
FAKE_EXPORT const char* FakeDriverLog() { return g_log.c_str(); }
FAKE_EXPORT void FakeDriverClear() { g_log.clear(); }
FAKE_EXPORT const std::uint8_t* FakeDriverPage(LONG* width, LONG* height) {
  *width = kWidth;
  *height = kHeight;
  // Null until a page has been sent.
  return g_page.empty() ? nullptr : g_page.data();
}
// Only one name is held, so a second call replaces the first plan.
FAKE_EXPORT void FakeDriverFailNext(const char* call) { g_fail = call; }
