// The command reaches the spooler through cli/spooler_access alone: no other
// file of the command names a host type.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/host_names.h"

namespace {

namespace fs = std::filesystem;

TEST(CliLayers, OnlyTheSpoolerAdapterNamesHostTypes) {
  const fs::path root = CLI_SOURCE_DIR;
  EXPECT_GT(testing_support::ExpectNoHostTypes(root, {"."}, {"spooler_access.cpp"}), 40);
  testing_support::ExpectHostTypesIn(root / "spooler_access.cpp");
}

}  // namespace
