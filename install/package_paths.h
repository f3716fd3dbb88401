// Where the package's libraries and data files are, found from the running
// program so the same binaries work from the build tree (build/bin, build/lib,
// build/share/orvane) and from an installed prefix (bin, lib, share/orvane).
#pragma once

#include <string>

namespace install {

struct PackagePaths {
  std::string bin_dir;
  std::string lib_dir;
  std::string data_dir;

  std::string Library(const std::string& file) const { return lib_dir + "/" + file; }
  std::string Program(const std::string& file) const { return bin_dir + "/" + file; }
  std::string Data(const std::string& file) const { return data_dir + "/" + file; }
};

// Paths relative to the directory of the running executable. Empty fields
// when the executable cannot be found.
PackagePaths PathsFromRunningProgram();
// Paths relative to a given bin directory.
PackagePaths PathsFromBinDir(const std::string& bin_dir);

}  // namespace install
