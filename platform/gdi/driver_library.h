// A rendering driver loaded for the application side: the library, its
// enable call and the function table it gave. Nothing else of the driver is
// looked up by name.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/gdi/ddi.h"

namespace platform::gdi {

class DriverLibrary {
  struct Key {};

 public:
  explicit DriverLibrary(Key) {}
  // Loads the file and enables the driver. Null with the last error set:
  // ERROR_MOD_NOT_FOUND, ERROR_PROC_NOT_FOUND, or what DrvEnableDriver left.
  static std::shared_ptr<DriverLibrary> Load(const std::string& path);
  ~DriverLibrary();
  DriverLibrary(const DriverLibrary&) = delete;
  DriverLibrary& operator=(const DriverLibrary&) = delete;

  // The table entry for an index, or null when the driver has none.
  template <typename Fn>
  Fn Get(ULONG index) const {
    auto it = table_.find(index);
    return it == table_.end() ? nullptr : reinterpret_cast<Fn>(it->second);
  }

 private:
  void* handle_ = nullptr;
  PFN_DrvDisableDriver disable_ = nullptr;
  std::map<ULONG, void*> table_;
};

}  // namespace platform::gdi
