// The command reaches the spooler through the tools' shared adapter
// (common/spooler_access) alone: no file of the command names a host type,
// and of the adapter only its spooler calls do.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/host_names.h"

namespace {

namespace fs = std::filesystem;

TEST(CliLayers, OnlyTheSharedSpoolerAdapterNamesHostTypes) {
  const fs::path root = CLI_SOURCE_DIR;
  EXPECT_GT(testing_support::ExpectNoHostTypes(root, {"."}), 40);
  const fs::path adapter = root / ".." / "common" / "spooler_access";
  testing_support::ExpectNoHostTypes(adapter, {"."}, {"spooler_access.cpp"});
  testing_support::ExpectHostTypesIn(adapter / "spooler_access.cpp");
}

}  // namespace
