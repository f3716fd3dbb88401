/*
 * Derives bin, lib and share/orvane from the parent of one bin directory. PathsFromRunningProgram
 * takes that directory from /proc/self/exe.
 */
#include "install/package_paths.h"

#include <filesystem>
#include <system_error>

namespace install {

PackagePaths PathsFromBinDir(const std::string& bin_dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path bin = fs::weakly_canonical(bin_dir, ec);
  // When canonicalising fails, the directory is used as given.
  if (ec) bin = bin_dir;
  fs::path prefix = bin.parent_path();
  return PackagePaths{bin.string(), (prefix / "lib").string(),
                      (prefix / "share" / "orvane").string()};
}

PackagePaths PathsFromRunningProgram() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return PathsFromBinDir(exe.parent_path().string());
}

}  // namespace install
