// The host's device-installation services, as far as a co-installer and the
// installer that calls it need them: a device information set holding device
// elements, the driver selected for an element, and its details. Records keep
// the ANSI layouts callers size by their cbSize fields (780 and 797 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/errors.h"
#include "platform/base/types.h"

using HDEVINFO = void*;
inline HDEVINFO const INVALID_HANDLE_VALUE_DEVINFO = reinterpret_cast<HDEVINFO>(~std::uintptr_t{0});

using DI_FUNCTION = UINT;
inline constexpr DI_FUNCTION DIF_SELECTBESTCOMPATDRV = 0x17;
inline constexpr DI_FUNCTION DIF_INSTALLDEVICE = 0x02;
inline constexpr DI_FUNCTION DIF_NEWDEVICEWIZARD_FINISHINSTALL = 0x1E;

inline constexpr DWORD ERROR_DI_POSTPROCESSING_REQUIRED = 0xE0000226;
inline constexpr DWORD ERROR_NO_DRIVER_SELECTED = 0xE0000203;
inline constexpr DWORD ERROR_INVALID_USER_BUFFER = 1784;

inline constexpr DWORD SPDIT_CLASSDRIVER = 1;

struct SP_DEVINFO_DATA {
  DWORD cbSize;
  BYTE ClassGuid[16];
  DWORD DevInst;
  std::uintptr_t Reserved;
};

// The first form of the driver information record.
struct SP_DRVINFO_DATA_V1_A {
  DWORD cbSize;
  DWORD DriverType;
  DWORD Reserved;
  char Description[256];
  char MfgName[256];
  char ProviderName[256];
};
static_assert(sizeof(SP_DRVINFO_DATA_V1_A) == 780);

// The fixed part of the detailed driver information; the hardware id list
// (texts, each NUL-terminated, then one more NUL) runs on from HardwareID.
struct SP_DRVINFO_DETAIL_DATA_A {
  DWORD cbSize;
  DWORD InfDate[2];
  DWORD CompatIDsOffset;
  DWORD CompatIDsLength;
  DWORD Reserved;
  char SectionName[256];
  char InfFileName[260];
  char DrvDescription[256];
  char HardwareID[1];
};
inline constexpr DWORD kDrvInfoDetailFixedSize = offsetof(SP_DRVINFO_DETAIL_DATA_A, HardwareID) + 1;
static_assert(kDrvInfoDetailFixedSize == 797);

struct COINSTALLER_CONTEXT_DATA {
  BOOL PostProcessing;  // false before the class installer, true after it
  DWORD InstallResult;  // the class installer's result, in post-processing
  void* PrivateData;
};

// A co-installer's entry point.
using PFN_CoInstaller = DWORD (*)(DI_FUNCTION function, HDEVINFO set, SP_DEVINFO_DATA* element,
                                  COINSTALLER_CONTEXT_DATA* context);

extern "C" {
// INVALID_HANDLE_VALUE_DEVINFO on failure.
HDEVINFO SetupDiCreateDeviceInfoList(const void* class_guid, void* window);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);
// Adds a device element named `device_id` (its hardware id too).
BOOL SetupDiCreateDeviceInfoA(HDEVINFO set, const char* device_id, const void* class_guid,
                              const char* description, void* window, DWORD flags,
                              SP_DEVINFO_DATA* element);
// The class installer's choice of driver for the element; `section` is the
// driver's installation section.
BOOL SetupDiSetSelectedDriverA(HDEVINFO set, SP_DEVINFO_DATA* element,
                               const SP_DRVINFO_DATA_V1_A* driver, const char* section);
// ERROR_NO_DRIVER_SELECTED before a driver was chosen; ERROR_INVALID_USER_BUFFER
// when cbSize is not that of the first form.
BOOL SetupDiGetSelectedDriverA(HDEVINFO set, SP_DEVINFO_DATA* element, SP_DRVINFO_DATA_V1_A* out);
// Fills the fixed part whenever `size` holds it; ERROR_INSUFFICIENT_BUFFER with
// *required set when the hardware id list does not fit as well.
BOOL SetupDiGetDriverInfoDetailA(HDEVINFO set, SP_DEVINFO_DATA* element,
                                 const SP_DRVINFO_DATA_V1_A* driver, SP_DRVINFO_DETAIL_DATA_A* out,
                                 DWORD size, DWORD* required);
}
