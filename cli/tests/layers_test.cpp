// The command reaches the spooler through cli/spooler_access alone: no other
// file of the command names a host type.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/host_names.h"

namespace {

namespace fs = std::filesystem;

TEST(CliLayers, OnlyTheSpoolerAdapterNamesHostTypes) {
  const fs::path root = CLI_SOURCE_DIR;
  int files = 0;
  for (const std::string& line :
       testing_support::FolderLinesNamingHostTypes(root, &files, {"spooler_access.cpp"}))
    ADD_FAILURE() << line;
  EXPECT_GT(files, 40);
  // The adapter does name them: the scan is seen to find them.
  EXPECT_FALSE(testing_support::LinesNamingHostTypes(root / "spooler_access.cpp").empty());
}

}  // namespace
