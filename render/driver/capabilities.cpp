/*
 * Fills the engine's GDIINFO for a device from its settings record and geometry, and a DEVINFO
 * around a palette the caller supplies. Resolution comes from the print-quality and Y-resolution
 * fields, and colour depth comes from the colour field. When the settings are landscape, every
 * value tied to an axis is rotated at the end.
 */
#include "render/driver/capabilities.h"

#include <utility>

#include "render/core/ribbon.h"

namespace render {

using namespace devmode;

GDIINFO BuildGdiInfo(const Device& d) {
  const SettingsRecord& s = d.settings;
  const Geometry& g = d.geometry;
  const LONG x = s.I16(off::kPrintQuality), y = s.I16(off::kYResolution);
  GDIINFO gi{};
  gi.ulVersion = 0x4015;
  gi.ulTechnology = DT_RASPRINTER;
  // Negative sizes are micrometres.
  gi.ulHorzSize = static_cast<ULONG>(-g.printableWidthMicrons);
  gi.ulVertSize = static_cast<ULONG>(-g.printableLengthMicrons);
  gi.ulHorzRes = static_cast<ULONG>(g.printableWidth());
  gi.ulVertRes = static_cast<ULONG>(g.printableLength());
  const bool mono = s.I16(off::kColor) == 1;
  gi.cBitsPixel = mono ? 1 : 32;
  gi.cPlanes = 1;
  gi.ulNumColors = mono ? 2 : 8;
  gi.ulLogPixelsX = static_cast<ULONG>(x);
  gi.ulLogPixelsY = static_cast<ULONG>(y);
  gi.flTextCaps = 0x3FFF;
  // Equal resolutions give square pixels. The diagonal aspect is x times 1.414, so x = 300 gives
  // 424, and the style step denominator x/25 gives 12.
  if (x == y) {
    gi.ulAspectX = x;
    gi.ulAspectY = x;
    gi.ulAspectXY = 1414 * x / 1000;
    gi.xStyleStep = 1;
    gi.yStyleStep = 1;
    gi.denStyleStep = x / 25;
  } else {
    gi.ulAspectX = x;
    gi.ulAspectY = x / 2;
    gi.ulAspectXY = 1118 * x / 1000;
    gi.xStyleStep = 2;
    gi.yStyleStep = 1;
    gi.denStyleStep = 2 * x / 25;
  }
  gi.ptlPhysOffset = {g.printableDots[0], g.printableDots[1]};
  gi.szlPhysSize = {g.requestedWidthDots, g.requestedLengthDots};
  gi.ciDevice = {{6380, 3350, 0},
                 {2345, 6075, 0},
                 {1410, 932, 0},
                 {2000, 2450, 0},
                 {5210, 2100, 0},
                 {4750, 5100, 0},
                 {3127, 3290, 0},
                 12500,
                 12500,
                 12500,
                 585,
                 120,
                 0,
                 0,
                 0,
                 10000};
  gi.ulHTPatternSize = 5;
  gi.ulHTOutputFormat = 2;
  gi.flHTFlags = 2;
  // Landscape swaps each X/Y pair and rotates the physical offset. Its X becomes the margin left
  // after the printable length, measured from the far end of the requested length.
  if (Landscape(s)) {
    std::swap(gi.ulHorzSize, gi.ulVertSize);
    std::swap(gi.ulHorzRes, gi.ulVertRes);
    std::swap(gi.ulLogPixelsX, gi.ulLogPixelsY);
    std::swap(gi.ulAspectX, gi.ulAspectY);
    std::swap(gi.xStyleStep, gi.yStyleStep);
    gi.szlPhysSize = {g.requestedLengthDots, g.requestedWidthDots};
    gi.ptlPhysOffset = {g.requestedLengthDots - g.printableDots[1] - g.printableLength(),
                        g.printableDots[0]};
  }
  return gi;
}

// No device fonts are reported, and dithering targets 32 bits per pixel, as the surface does.
DEVINFO BuildDevInfo(HPALETTE palette) {
  DEVINFO di{};
  di.flGraphicsCaps = 0x81CF;
  di.cFonts = 0;
  di.iDitherFormat = BMF_32BPP;
  di.hpalDefault = palette;
  return di;
}

}  // namespace render
