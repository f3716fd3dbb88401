// The per-user system settings the dialog programs touch, as the host's
// SystemParametersInfo. Only the foreground-lock timeout is kept: how long
// after the user's last input another program may not take the foreground.
// It is stored per user in the store (HKEY_CURRENT_USER), so a program that
// lowers it and puts it back at exit can be checked.
//
// Use: DWORD saved = 0;
//      SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &saved, 0);
//      SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr,
//                            SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);  // value in pvParam
#pragma once

#include <cstdint>

#include "platform/base/types.h"

inline constexpr UINT SPI_GETFOREGROUNDLOCKTIMEOUT = 0x2000;
inline constexpr UINT SPI_SETFOREGROUNDLOCKTIMEOUT = 0x2001;
inline constexpr UINT SPIF_UPDATEINIFILE = 0x01;
inline constexpr UINT SPIF_SENDCHANGE = 0x02;

// Where the value lives, and what it is before anybody set it.
inline constexpr char kDesktopKey[] = "Control Panel\\Desktop";
inline constexpr char kForegroundLockValue[] = "ForegroundLockTimeout";
inline constexpr DWORD kDefaultForegroundLockTimeout = 200000;

extern "C" {
// GET writes the milliseconds to *(DWORD*)pv. SET takes the milliseconds in
// pv itself (a number carried as a pointer, as on the host); it is stored
// for the user with SPIF_UPDATEINIFILE, else for this process only. Other
// actions fail with ERROR_INVALID_PARAMETER.
BOOL SystemParametersInfoA(UINT action, UINT param, void* pv, UINT flags);
}

// The number a SET call carries in pv.
inline void* TimeoutAsParam(DWORD ms) { return reinterpret_cast<void*>(std::uintptr_t{ms}); }
