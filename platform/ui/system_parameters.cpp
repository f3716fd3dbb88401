/*
 * Answers SystemParametersInfoA for the foreground lock timeout only. A read returns the value set
 * for this process, else the value stored in the registry under the current user, else the
 * default. A write either sets the process value or stores the value and clears the process value.
 * Any other action fails with ERROR_INVALID_PARAMETER.
 */
#include "platform/ui/system_parameters.h"

#include <optional>

#include "platform/base/last_error.h"
#include "platform/store/registry.h"

namespace {

// A SET without SPIF_UPDATEINIFILE lasts for this process only.
std::optional<DWORD>& SessionValue() {
  static std::optional<DWORD> value;
  return value;
}

bool ReadStored(DWORD* ms) {
  DWORD type = 0, value = 0, size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", u"ForegroundLockTimeout",
                   RRF_RT_REG_DWORD, &type, &value, &size) != ERROR_SUCCESS)
    return false;
  *ms = value;
  return true;
}

BOOL Store(DWORD ms) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_SET_VALUE, nullptr, &key, nullptr);
  if (rc == ERROR_SUCCESS) {
    rc = RegSetValueExA(key, kForegroundLockValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ms),
                        sizeof ms);
    RegCloseKey(key);
  }
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));
    return FALSE;
  }
  return TRUE;
}

}  // namespace

extern "C" BOOL SystemParametersInfoA(UINT action, UINT /*param*/, void* pv, UINT flags) {
  if (action == SPI_GETFOREGROUNDLOCKTIMEOUT) {
    if (!pv) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    DWORD ms = kDefaultForegroundLockTimeout;
    if (SessionValue()) {
      ms = *SessionValue();
    } else {
      // ReadStored writes ms only on success, so a missing or unreadable value leaves the default.
      ReadStored(&ms);
    }
    *static_cast<DWORD*>(pv) = ms;
    return TRUE;
  }
  if (action == SPI_SETFOREGROUNDLOCKTIMEOUT) {
    // The new timeout travels in the pointer's value itself, not behind it.
    DWORD ms = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(pv));
    if (!(flags & SPIF_UPDATEINIFILE)) {
      SessionValue() = ms;
      return TRUE;
    }
    // Cleared so later reads see the stored value rather than an older process value.
    SessionValue().reset();
    return Store(ms);
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
