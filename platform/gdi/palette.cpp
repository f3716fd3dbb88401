// Palettes a driver hands the engine. The engine only keeps them; drawing
// always uses the surface's own pixel order (red in the lowest byte).
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/handle_table.h"
#include "platform/base/last_error.h"
#include "platform/gdi/ddi.h"

namespace {

// The palette as the driver gave it; colors are filled only for indexed palettes.
struct EnginePalette {
  ULONG mode = 0;
  std::vector<ULONG> colors;
  FLONG red = 0, green = 0, blue = 0;
};

platform::HandleTable<EnginePalette>& Palettes() {
  static platform::HandleTable<EnginePalette> table;
  return table;
}

constexpr ULONG kMaxPaletteEntries = 65536;

}  // namespace

extern "C" HPALETTE EngCreatePalette(ULONG mode, ULONG count, ULONG* colors, FLONG red, FLONG green,
                                     FLONG blue) {
  // Only the four listed modes are accepted.
  const bool known =
      mode == PAL_INDEXED || mode == PAL_BITFIELDS || mode == PAL_RGB || mode == PAL_BGR;
  // An indexed palette needs at most 65536 entries and a colors array unless the count is zero;
  // other modes ignore count and colors.
  const bool indexed_ok =
      mode != PAL_INDEXED || (count <= kMaxPaletteEntries && (count == 0 || colors));
  if (!known || !indexed_ok) {
    platform::Fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto palette = std::make_unique<EnginePalette>();
  palette->mode = mode;
  if (mode == PAL_INDEXED && count > 0) palette->colors.assign(colors, colors + count);
  palette->red = red;
  palette->green = green;
  palette->blue = blue;
  return Palettes().Add(std::move(palette));
}

extern "C" BOOL EngDeletePalette(HPALETTE palette) {
  // An unknown or already deleted handle fails with invalid-handle.
  if (!Palettes().Remove(palette)) return platform::Fail(ERROR_INVALID_HANDLE);
  return TRUE;
}
