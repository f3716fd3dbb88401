/*
 * Prepares the driver's set-up the way the host does it. WriteDriverSetupValues makes sure a
 * writable copy of the shipped profile exists in the state directory. It then records that copy's
 * path and the profile utility's path as text values under the driver's registry key.
 * RunVendorSetup loads the co-installer library and calls its VendorSetup entry for one printer.
 */
#include "install/driver_setup.h"

#include <dlfcn.h>

#include <filesystem>
#include <memory>

#include "common/printer/registry_text.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/store/registry.h"

namespace install {
namespace {

// Deleter for Library, so the dlopen handle is closed on every return from RunVendorSetup,
// including after VendorSetup has been called.
struct CloseLibrary {
  void operator()(void* library) const { ::dlclose(library); }
};
using Library = std::unique_ptr<void, CloseLibrary>;

// Writes the message only when the caller passed an error string, and always returns false, so
// callers can return Fail(...) directly.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

bool SetText(HKEY key, const char* name, const std::string& text) {
  // The size counts the terminating NUL, so "abc" is stored as 4 bytes of REG_SZ data.
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace

std::string StateProfilePath() { return platform::StateDirectory() + "/profiles/" + kProfileFile; }

bool WriteDriverSetupValues(const PackagePaths& paths, std::string* error) {
  namespace fs = std::filesystem;
  const std::string profile = StateProfilePath();
  std::error_code ec;
  // An existing copy is never overwritten, so a profile the utility already rewrote survives a
  // later install.
  if (!fs::exists(profile)) {
    if (!platform::MakeDirectories(fs::path(profile).parent_path().string()) ||
        !fs::copy_file(paths.Data(kProfileFile), profile, ec))
      return Fail(error, "cannot copy the shipped profile to " + profile);
  }
  HKEY key = nullptr;
  const std::string name = std::string(orvane::kDriversKey) + kDriverName;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return Fail(error, "cannot create the driver's registry key");
  const bool ok =
      SetText(key, orvane::kProfileUtilityValue, paths.Program(kProfileUtilityProgram)) &&
      SetText(key, orvane::kProfileFileValue, profile);
  RegCloseKey(key);
  // When ok is true this returns true without touching error; otherwise Fail records the message
  // and yields false. The key is closed before either outcome.
  return ok || Fail(error, "cannot write the driver's registry values");
}

bool RunVendorSetup(const PackagePaths& paths, const std::string& printer, std::string* error) {
  using VendorSetupFn = void (*)(void*, void*, const char*, int);
  Library library(::dlopen(paths.Library(kCoInstallerFile).c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!library) return Fail(error, "cannot load " + paths.Library(kCoInstallerFile));
  auto vendor_setup = reinterpret_cast<VendorSetupFn>(::dlsym(library.get(), "VendorSetup"));
  if (!vendor_setup) return Fail(error, "the co-installer has no VendorSetup");
  // VendorSetup returns nothing, so true here means only that the entry was found and called with
  // two null handles, the printer's name and 1.
  vendor_setup(nullptr, nullptr, printer.c_str(), 1);
  return true;
}

}  // namespace install
