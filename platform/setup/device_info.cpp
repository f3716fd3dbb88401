/*
 * Keeps device information sets in a process-wide map from handle to set, and every entry point
 * takes one mutex while it works. A handle is the address of its heap-allocated set. An element
 * record names its element by DevInst, the index into the set's vector, and carries the set's
 * handle in Reserved; SetupDiCreateDeviceInfoA writes both and FindElement checks both. A driver
 * must be selected on an element before it can be read back or detailed, and failures return FALSE
 * with the last error set.
 */
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/setup/setupapi.h"

namespace {

// The driver record as the caller gave it, plus its installation section.
struct SelectedDriver {
  SP_DRVINFO_DATA_V1_A info;
  std::string section;
};

struct Element {
  std::string device_id;
  std::string description;
  // Empty until SetupDiSetSelectedDriverA runs; while empty, readers fail with
  // ERROR_NO_DRIVER_SELECTED.
  std::optional<SelectedDriver> driver;
};

struct DeviceInfoSet {
  std::vector<Element> elements;
};

std::mutex g_mu;
// A function-local static, so the map is built on first use; all access goes under g_mu.
std::map<HDEVINFO, std::unique_ptr<DeviceInfoSet>>& Sets() {
  static std::map<HDEVINFO, std::unique_ptr<DeviceInfoSet>> sets;
  return sets;
}

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// The element a record names, or null with the last error set. Caller holds g_mu.
Element* FindElement(HDEVINFO set, const SP_DEVINFO_DATA* element) {
  auto it = Sets().find(set);
  if (it == Sets().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The record must carry this set's handle and an index inside the vector; for example DevInst 7
  // in a one-element set is refused. Elements are only ever appended, so an index once issued
  // stays in range.
  if (!element || element->cbSize != sizeof(SP_DEVINFO_DATA) ||
      element->Reserved != reinterpret_cast<std::uintptr_t>(set) ||
      element->DevInst >= it->second->elements.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return &it->second->elements[element->DevInst];
}

void CopyText(char* out, std::size_t capacity, const std::string& text) {
  // capacity must be at least 1; longer text is cut to capacity-1 characters and still
  // NUL-terminated.
  const std::size_t n = std::min(text.size(), capacity - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

extern "C" HDEVINFO SetupDiCreateDeviceInfoList(const void*, void*) {
  std::lock_guard<std::mutex> lock(g_mu);
  auto set = std::make_unique<DeviceInfoSet>();
  // The set's own address is the handle, unique for as long as the set lives.
  HDEVINFO handle = set.get();
  Sets().emplace(handle, std::move(set));
  return handle;
}

extern "C" BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  std::lock_guard<std::mutex> lock(g_mu);
  // erase returns how many entries it removed; 0 means the handle was unknown.
  return Sets().erase(set) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

extern "C" BOOL SetupDiCreateDeviceInfoA(HDEVINFO set, const char* device_id,
                                         const void* class_guid, const char* description, void*,
                                         DWORD, SP_DEVINFO_DATA* element) {
  std::lock_guard<std::mutex> lock(g_mu);
  auto it = Sets().find(set);
  if (it == Sets().end()) return Fail(ERROR_INVALID_HANDLE);
  if (!device_id || !*device_id) return Fail(ERROR_INVALID_PARAMETER);
  auto& elements = it->second->elements;
  elements.push_back({device_id, description ? description : "", std::nullopt});
  if (element) {
    if (element->cbSize != sizeof(SP_DEVINFO_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
    if (class_guid) std::memcpy(element->ClassGuid, class_guid, sizeof element->ClassGuid);
    // DevInst is the new element's index, for example 0 for the first element added.
    element->DevInst = static_cast<DWORD>(elements.size() - 1);
    element->Reserved = reinterpret_cast<std::uintptr_t>(set);
  }
  return TRUE;
}

extern "C" BOOL SetupDiSetSelectedDriverA(HDEVINFO set, SP_DEVINFO_DATA* element,
                                          const SP_DRVINFO_DATA_V1_A* driver, const char* section) {
  std::lock_guard<std::mutex> lock(g_mu);
  Element* e = FindElement(set, element);
  if (!e) return FALSE;
  if (!driver || driver->cbSize != sizeof(SP_DRVINFO_DATA_V1_A))
    return Fail(ERROR_INVALID_USER_BUFFER);
  // Replaces any earlier choice; a null section is stored as empty.
  e->driver = SelectedDriver{*driver, section ? section : ""};
  return TRUE;
}

extern "C" BOOL SetupDiGetSelectedDriverA(HDEVINFO set, SP_DEVINFO_DATA* element,
                                          SP_DRVINFO_DATA_V1_A* out) {
  std::lock_guard<std::mutex> lock(g_mu);
  Element* e = FindElement(set, element);
  if (!e) return FALSE;
  if (!out || out->cbSize != sizeof(SP_DRVINFO_DATA_V1_A)) return Fail(ERROR_INVALID_USER_BUFFER);
  if (!e->driver) return Fail(ERROR_NO_DRIVER_SELECTED);
  *out = e->driver->info;
  return TRUE;
}

extern "C" BOOL SetupDiGetDriverInfoDetailA(HDEVINFO set, SP_DEVINFO_DATA* element,
                                            const SP_DRVINFO_DATA_V1_A* driver,
                                            SP_DRVINFO_DETAIL_DATA_A* out, DWORD size,
                                            DWORD* required) {
  std::lock_guard<std::mutex> lock(g_mu);
  Element* e = FindElement(set, element);
  if (!e) return FALSE;
  if (!e->driver) return Fail(ERROR_NO_DRIVER_SELECTED);
  // A driver that is passed must match the selected one by description; null skips the check.
  if (driver && std::strncmp(driver->Description, e->driver->info.Description,
                             sizeof driver->Description) != 0)
    return Fail(ERROR_INVALID_PARAMETER);
  // The hardware id list: the device's id, then the list's closing NUL.
  const DWORD needed = static_cast<DWORD>(kDrvInfoDetailFixedSize - 1 + e->device_id.size() + 2);
  if (required) *required = needed;
  // A null buffer with size 0 is the sizing query; *required was already set above.
  if (!out) return size == 0 ? Fail(ERROR_INSUFFICIENT_BUFFER) : Fail(ERROR_INVALID_USER_BUFFER);
  if (out->cbSize != kDrvInfoDetailFixedSize || size < kDrvInfoDetailFixedSize)
    return Fail(ERROR_INVALID_USER_BUFFER);
  auto* bytes = reinterpret_cast<BYTE*>(out);
  // cbSize is kept and everything after it is zeroed.
  std::memset(bytes + sizeof(DWORD), 0, kDrvInfoDetailFixedSize - sizeof(DWORD));
  CopyText(out->SectionName, sizeof out->SectionName, e->driver->section);
  CopyText(out->DrvDescription, sizeof out->DrvDescription, e->driver->info.Description);
  // Compatible ids would begin just past the single hardware id and its NUL.
  out->CompatIDsOffset = static_cast<DWORD>(e->device_id.size() + 1);
  // The fixed part is already filled when this fails, so a caller sizing only the fixed part still
  // gets the section and description.
  if (size < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(out->HardwareID, e->device_id.c_str(), e->device_id.size() + 1);
  // The second NUL closes the id list.
  out->HardwareID[e->device_id.size() + 1] = '\0';
  return TRUE;
}
