// The driver's portable core and its pure components take their boundaries
// as interfaces in the project's own types: the host's types stay in the
// entry layer (render/driver, render/entry.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "testing/host_names.h"

namespace {

TEST(RenderLayers, TheCoreNamesNoHostType) {
  const std::filesystem::path root = RENDER_SOURCE_DIR;
  for (std::string_view folder : {"core", "raster", "areas", "magnetic"}) {
    int files = 0;
    for (const std::string& line :
         testing_support::FolderLinesNamingHostTypes(root / folder, &files))
      ADD_FAILURE() << line;
    EXPECT_GT(files, 0) << folder;
  }
  // The entry layer does name them: the scan is seen to find them.
  int files = 0;
  EXPECT_FALSE(testing_support::FolderLinesNamingHostTypes(root / "driver", &files).empty());
}

}  // namespace
