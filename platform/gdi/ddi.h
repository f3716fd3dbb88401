// The graphics engine's printer-driver interface: the records a driver fills
// and receives, the driver function table, and the engine services a driver
// may call. A driver library exports DrvQueryDriverInfo, DrvEnableDriver and
// DrvDisableDriver; everything else is reached through the table.
#pragma once

#include "platform/base/devmode.h"
#include "platform/base/types.h"
#include "platform/spooler/spooler.h"  // SIZEL, RECTL

using DHPDEV = void*;  // the driver's device record
using DHSURF = void*;
using HSURF = void*;
using HBITMAP = void*;
using HDEV = void*;
using HPALETTE = void*;
using FLONG = ULONG;
using MIX = ULONG;
using LDECI4 = LONG;

struct POINTL {
  LONG x;
  LONG y;
};

// ---- capability blocks ---------------------------------------------------------

struct CIECHROMA {
  LDECI4 x;
  LDECI4 y;
  LDECI4 Y;
};

struct COLORINFO {
  CIECHROMA Red, Green, Blue, Cyan, Magenta, Yellow, AlignmentWhite;
  LDECI4 RedGamma, GreenGamma, BlueGamma;
  LDECI4 MagentaInCyanDye, YellowInCyanDye, CyanInMagentaDye;
  LDECI4 YellowInMagentaDye, CyanInYellowDye, MagentaInYellowDye;
};

// 304 bytes, every field 32 bits wide (the three halftone pattern fields are
// never pointers this engine follows).
struct GDIINFO {
  ULONG ulVersion;
  ULONG ulTechnology;
  ULONG ulHorzSize;
  ULONG ulVertSize;
  ULONG ulHorzRes;
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  ULONG flRaster;
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  ULONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  ULONG ulAspectX;
  ULONG ulAspectY;
  ULONG ulAspectXY;
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  ULONG ulPrimaryOrder;
  ULONG ulHTPatternSize;
  ULONG ulHTOutputFormat;
  ULONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
  ULONG xPanningAlignment;
  ULONG yPanningAlignment;
  ULONG cxHTPat;
  ULONG cyHTPat;
  ULONG pHTPatA;
  ULONG pHTPatB;
  ULONG pHTPatC;
  ULONG flShadeBlend;
  ULONG ulPhysicalPixelCharacteristics;
  ULONG ulPhysicalPixelGamma;
};
static_assert(sizeof(GDIINFO) == 304);

struct LOGFONTW {
  LONG lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
  BYTE lfItalic, lfUnderline, lfStrikeOut, lfCharSet;
  BYTE lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily;
  WCHAR lfFaceName[32];
};
static_assert(sizeof(LOGFONTW) == 92);

struct DEVINFO {
  FLONG flGraphicsCaps;
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  ULONG cFonts;
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
};

inline constexpr ULONG DT_RASPRINTER = 2;

// ---- driver enable -------------------------------------------------------------

struct DRVFN {
  ULONG iFunc;
  void* pfn;
};

struct DRVENABLEDATA {
  ULONG iDriverVersion;
  ULONG c;
  DRVFN* pdrvfn;
};

inline constexpr ULONG DDI_DRIVER_VERSION_NT5 = 0x20000;
inline constexpr DWORD DRVQUERY_USERMODE = 1;

// Function table indexes.
inline constexpr ULONG INDEX_DrvEnablePDEV = 0;
inline constexpr ULONG INDEX_DrvCompletePDEV = 1;
inline constexpr ULONG INDEX_DrvDisablePDEV = 2;
inline constexpr ULONG INDEX_DrvEnableSurface = 3;
inline constexpr ULONG INDEX_DrvDisableSurface = 4;
inline constexpr ULONG INDEX_DrvResetPDEV = 7;
inline constexpr ULONG INDEX_DrvTextOut = 23;
inline constexpr ULONG INDEX_DrvEscape = 24;
inline constexpr ULONG INDEX_DrvSendPage = 32;
inline constexpr ULONG INDEX_DrvStartPage = 33;
inline constexpr ULONG INDEX_DrvEndDoc = 34;
inline constexpr ULONG INDEX_DrvStartDoc = 35;
inline constexpr ULONG INDEX_DrvStartBanding = 57;
inline constexpr ULONG INDEX_DrvNextBand = 58;

// ---- surfaces ------------------------------------------------------------------

inline constexpr ULONG BMF_1BPP = 1;
inline constexpr ULONG BMF_24BPP = 5;
inline constexpr ULONG BMF_32BPP = 6;
inline constexpr USHORT STYPE_BITMAP = 0;
inline constexpr USHORT STYPE_DEVICE = 1;

// EngCreateBitmap flags.
inline constexpr FLONG BMF_TOPDOWN = 0x1;
inline constexpr FLONG BMF_NOZEROINIT = 0x2;
inline constexpr FLONG BMF_USERMEM = 0x8;

// EngAssociateSurface hooks.
inline constexpr FLONG HOOK_BITBLT = 0x1;
inline constexpr FLONG HOOK_STRETCHBLT = 0x2;
inline constexpr FLONG HOOK_TEXTOUT = 0x8;

// Palettes: PAL_RGB keeps red in the lowest byte of a pixel.
inline constexpr ULONG PAL_INDEXED = 0x1;
inline constexpr ULONG PAL_BITFIELDS = 0x2;
inline constexpr ULONG PAL_RGB = 0x4;
inline constexpr ULONG PAL_BGR = 0x8;

// A surface as the driver sees it. For a bottom-up bitmap pvScan0 points at
// the first (top) scan line, which sits at the end of pvBits, and lDelta is
// negative.
struct SURFOBJ {
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;  // the device record of the driver that owns the surface
  HDEV hdev;
  SIZEL sizlBitmap;
  ULONG cjBits;
  void* pvBits;
  void* pvScan0;
  LONG lDelta;
  ULONG iUniq;
  ULONG iBitmapFormat;
  USHORT iType;
  USHORT fjBitmap;
};

// ---- text ----------------------------------------------------------------------

// STROBJ::flAccel: the string holds glyph indices instead of characters.
inline constexpr FLONG SO_GLYPHINDEX_TEXTOUT = 0x100;

struct STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  ULONG ulCharInc;
  RECTL rclBkGround;  // the text's background rectangle, in surface coordinates
  void* pgp;
  WCHAR* pwszOrg;  // cGlyphs characters, or glyph indices
};

// Opaque to the driver; the engine's default text drawing reads them.
struct FONTOBJ;
struct CLIPOBJ;
struct BRUSHOBJ;

// ---- escapes -------------------------------------------------------------------

inline constexpr ULONG QUERYESCSUPPORT = 8;
inline constexpr ULONG PASSTHROUGH = 19;

// ---- driver entry shapes ---------------------------------------------------------

using PFN_DrvEnablePDEV = DHPDEV (*)(DEVMODEW* devmode, WCHAR* log_address, ULONG pattern_count,
                                     HSURF* patterns, ULONG caps_size, ULONG* caps,
                                     ULONG devinfo_size, DEVINFO* devinfo, HDEV hdev,
                                     WCHAR* device_name, HANDLE printer);
using PFN_DrvCompletePDEV = void (*)(DHPDEV pdev, HDEV hdev);
using PFN_DrvDisablePDEV = void (*)(DHPDEV pdev);
using PFN_DrvEnableSurface = HSURF (*)(DHPDEV pdev);
using PFN_DrvDisableSurface = void (*)(DHPDEV pdev);
using PFN_DrvResetPDEV = BOOL (*)(DHPDEV old_pdev, DHPDEV new_pdev);
using PFN_DrvTextOut = BOOL (*)(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip,
                                RECTL* extra, RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back,
                                POINTL* origin, MIX mix);
using PFN_DrvEscape = ULONG (*)(SURFOBJ* surface, ULONG escape, ULONG in_size, void* in,
                                ULONG out_size, void* out);
using PFN_DrvStartDoc = BOOL (*)(SURFOBJ* surface, WCHAR* doc_name, DWORD job_id);
using PFN_DrvEndDoc = BOOL (*)(SURFOBJ* surface, FLONG flags);
using PFN_DrvStartPage = BOOL (*)(SURFOBJ* surface);
using PFN_DrvSendPage = BOOL (*)(SURFOBJ* surface);
using PFN_DrvStartBanding = BOOL (*)(SURFOBJ* surface, POINTL* origin);
using PFN_DrvQueryDriverInfo = BOOL (*)(DWORD mode, void* buffer, DWORD size, DWORD* needed);
using PFN_DrvEnableDriver = BOOL (*)(ULONG engine_version, ULONG size, DRVENABLEDATA* data);
using PFN_DrvDisableDriver = void (*)();

// ---- engine services -----------------------------------------------------------

extern "C" {

// width is the stride in bytes; its sign is ignored, BMF_TOPDOWN decides the
// order. With BMF_USERMEM and no bits the engine allocates them.
HBITMAP EngCreateBitmap(SIZEL size, LONG width, ULONG format, FLONG flags, void* bits);
BOOL EngDeleteSurface(HSURF surface);
BOOL EngAssociateSurface(HSURF surface, HDEV hdev, FLONG hooks);
SURFOBJ* EngLockSurface(HSURF surface);
void EngUnlockSurface(SURFOBJ* surface);

HPALETTE EngCreatePalette(ULONG mode, ULONG count, ULONG* colors, FLONG red, FLONG green,
                          FLONG blue);
BOOL EngDeletePalette(HPALETTE palette);

// Loads a file as a resource module for the caller's lifetime of it.
HANDLE EngLoadModule(WCHAR* path);
void EngFreeModule(HANDLE module);

DWORD EngGetPrinterData(HANDLE printer, WCHAR* value_name, DWORD* type, BYTE* data, DWORD size,
                        DWORD* needed);
BOOL EngGetPrinterDriver(HANDLE printer, WCHAR* environment, DWORD level, BYTE* buffer, DWORD size,
                         DWORD* needed);
BOOL EngEnumForms(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed,
                  DWORD* returned);
BOOL EngWritePrinter(HANDLE printer, void* data, DWORD size, DWORD* written);

void EngSetLastError(ULONG code);
ULONG EngGetLastError();

// The engine's own text drawing, for text the driver does not consume.
BOOL EngTextOut(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix);

}  // extern "C"
