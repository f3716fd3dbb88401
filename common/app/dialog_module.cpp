/*
 * Finds the dialog module beside libplatform.so, opens it and hands main's arguments to its entry;
 * InstanceRunning answers the single-instance question without loading it.
 */
#include "common/app/dialog_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "platform/base/sync.h"

namespace orvane_app {
namespace {

// The folder of libplatform.so, where the package's libraries are.
std::string LibraryFolder() {
  // dladdr on a function of libplatform.so gives that library's file; when the lookup fails, the
  // current folder is used.
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<const void*>(&platform::StateDirectory), &info) || !info.dli_fname)
    return ".";
  return std::filesystem::path(info.dli_fname).parent_path().string();
}

}  // namespace

bool InstanceRunning(const std::string& text) {
  std::string name;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    // Only a to z change, by 32: for example "OvqTbo" becomes "OVQTBO".
    name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  return platform::NamedMutexExists(name);
}

int RunDialogModule(const char* module_file, const char* entry, int argc, char** argv) {
  const std::string path = LibraryFolder() + "/" + module_file;
  // RTLD_NOW resolves every symbol now, so a missing one fails here rather than during the run.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  using Main = int (*)(int, char**);
  auto run = module ? reinterpret_cast<Main>(::dlsym(module, entry)) : nullptr;
  if (!run) {
    const char* why = ::dlerror();
    platform::log::Error("", 0, std::string("cannot load the dialogs: ") + (why ? why : path));
    return 1;
  }
  return run(argc, argv);
}

}  // namespace orvane_app
