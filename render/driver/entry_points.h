// The driver's entry points as the engine calls them through the function
// table. Each checks the device record (or surface) first.
#pragma once

#include "platform/gdi/ddi.h"

namespace render {

// Answers only the user-mode query, storing 1 in a DWORD buffer.
BOOL QueryDriverInfo(DWORD mode, void* buffer, DWORD size, DWORD* needed);
// Hands the engine the 14-entry function table at the NT5 driver level.
BOOL EnableDriver(ULONG engine_version, ULONG size, DRVENABLEDATA* data);

DHPDEV DrvEnablePDEV(DEVMODEW* devmode, WCHAR* log_address, ULONG pattern_count, HSURF* patterns,
                     ULONG caps_size, ULONG* caps, ULONG devinfo_size, DEVINFO* devinfo, HDEV hdev,
                     WCHAR* device_name, HANDLE printer);
void DrvCompletePDEV(DHPDEV pdev, HDEV hdev);
void DrvDisablePDEV(DHPDEV pdev);
HSURF DrvEnableSurface(DHPDEV pdev);
void DrvDisableSurface(DHPDEV pdev);
BOOL DrvResetPDEV(DHPDEV old_pdev, DHPDEV new_pdev);

BOOL DrvStartDoc(SURFOBJ* surface, WCHAR* doc_name, DWORD job_id);
BOOL DrvStartPage(SURFOBJ* surface);
BOOL DrvSendPage(SURFOBJ* surface);
BOOL DrvEndDoc(SURFOBJ* surface, FLONG flags);
// Also registered as DrvNextBand, and both return TRUE without doing any work.
BOOL DrvStartBanding(SURFOBJ* surface, POINTL* origin);

BOOL DrvTextOut(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix);
ULONG DrvEscape(SURFOBJ* surface, ULONG escape, ULONG in_size, void* in, ULONG out_size, void* out);

}  // namespace render
