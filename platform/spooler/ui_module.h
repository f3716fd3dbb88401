// What the spooler needs of a driver's user-interface module (the library a
// driver record names as its configuration file). DocumentProperties loads
// the module and calls these; DrvDocumentEvent is called by the engine's
// application side at document events.
#pragma once

#include "platform/base/devmode.h"
#include "platform/base/types.h"

extern "C" {
// Same contract as DocumentPropertiesW/A: mode 0 gives the size of the
// driver's record; DM_OUT_BUFFER writes the printer's default record (merged
// with `in` under DM_IN_BUFFER) to `out`; DM_IN_PROMPT shows the dialog.
// Returns IDOK, IDCANCEL or a negative value with the last error set.
using PFN_DrvDocumentPropertiesW = LONG (*)(void* window, HANDLE printer, const WCHAR* device_name,
                                            DEVMODEW* out, const DEVMODEW* in, DWORD mode);
using PFN_DrvDocumentPropertiesA = LONG (*)(void* window, HANDLE printer, const char* device_name,
                                            DEVMODEA* out, const DEVMODEA* in, DWORD mode);
}

// Document events the application side reports to the module.
inline constexpr int DOCUMENTEVENT_STARTDOCPOST = 13;
using PFN_DrvDocumentEvent = int (*)(HANDLE printer, void* hdc, int escape, ULONG in_size, void* in,
                                     ULONG out_size, void* out);

inline constexpr char kDrvDocumentPropertiesW[] = "DrvDocumentPropertiesW";
inline constexpr char kDrvDocumentPropertiesA[] = "DrvDocumentPropertiesA";
inline constexpr char kDrvDocumentEvent[] = "DrvDocumentEvent";
