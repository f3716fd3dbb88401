// The registry: keys under HKEY_LOCAL_MACHINE (and HKEY_CURRENT_USER) holding
// typed values, kept in the shared store so every process sees a change at
// once. Calls return ERROR_SUCCESS or the error, as the host's do. Key and
// value names compare without case.
#pragma once

#include <cstdint>

#include "platform/base/errors.h"
#include "platform/base/types.h"
#include "platform/store/values.h"

struct HKEY__;
using HKEY = HKEY__*;
using REGSAM = DWORD;
struct SECURITY_ATTRIBUTES;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// RegGetValueW type filters.
inline constexpr DWORD RRF_RT_REG_SZ = 0x00000002;
inline constexpr DWORD RRF_RT_REG_BINARY = 0x00000008;
inline constexpr DWORD RRF_RT_REG_DWORD = 0x00000010;
inline constexpr DWORD RRF_RT_ANY = 0x0000FFFF;
inline constexpr DWORD ERROR_UNSUPPORTED_TYPE = 1630;

extern "C" {

LONG RegCreateKeyExW(HKEY key, const WCHAR* sub_key, DWORD reserved, WCHAR* class_name,
                     DWORD options, REGSAM access, SECURITY_ATTRIBUTES* security, HKEY* result,
                     DWORD* disposition);
LONG RegCreateKeyExA(HKEY key, const char* sub_key, DWORD reserved, char* class_name, DWORD options,
                     REGSAM access, SECURITY_ATTRIBUTES* security, HKEY* result,
                     DWORD* disposition);
// ERROR_FILE_NOT_FOUND when the key does not exist.
LONG RegOpenKeyExW(HKEY key, const WCHAR* sub_key, DWORD options, REGSAM access, HKEY* result);
LONG RegOpenKeyExA(HKEY key, const char* sub_key, DWORD options, REGSAM access, HKEY* result);
LONG RegCloseKey(HKEY key);
// A key with sub-keys is not deleted (ERROR_ACCESS_DENIED); its values go
// with it.
LONG RegDeleteKeyW(HKEY key, const WCHAR* sub_key);
LONG RegDeleteKeyA(HKEY key, const char* sub_key);

// *size holds the buffer size in bytes and receives the value's size. A null
// data pointer is a size query; a buffer too small gives ERROR_MORE_DATA and
// nothing copied. The type is always reported when asked for.
LONG RegQueryValueExW(HKEY key, const WCHAR* value_name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size);
LONG RegQueryValueExA(HKEY key, const char* value_name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size);
LONG RegSetValueExW(HKEY key, const WCHAR* value_name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegSetValueExA(HKEY key, const char* value_name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegDeleteValueW(HKEY key, const WCHAR* value_name);
LONG RegDeleteValueA(HKEY key, const char* value_name);

// Reads a value of an expected type (RRF_RT_*): a value of another type gives
// ERROR_UNSUPPORTED_TYPE with *type set to the type it has.
LONG RegGetValueW(HKEY key, const WCHAR* sub_key, const WCHAR* value_name, DWORD flags, DWORD* type,
                  void* data, DWORD* size);

}  // extern "C"
