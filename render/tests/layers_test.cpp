// The driver's portable core and its pure components take their boundaries
// as interfaces in the project's own types: the host's types stay in the
// entry layer (render/driver, render/entry.cpp).
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/host_names.h"

namespace {

TEST(RenderLayers, TheCoreNamesNoHostType) {
  const std::filesystem::path root = RENDER_SOURCE_DIR;
  testing_support::ExpectNoHostTypes(root, {"core", "raster", "areas", "magnetic"});
  testing_support::ExpectHostTypesIn(root / "driver");
}

}  // namespace
