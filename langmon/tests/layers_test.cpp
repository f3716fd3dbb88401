// The monitor's folders are layers: a file includes only from its own layer
// and the ones below it, so the dependencies run one way; and the host's
// types stay in the entry layer and the boundaries.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>

#include "testing/host_names.h"

namespace {

namespace fs = std::filesystem;

// Top to bottom.
constexpr std::array<std::string_view, 5> kLayers = {"entry", "monitor", "commands", "protocol",
                                                     "services"};

int Rank(std::string_view layer) {
  for (std::size_t i = 0; i < kLayers.size(); ++i) {
    if (kLayers[i] == layer) return static_cast<int>(i);
  }
  return -1;
}

TEST(Layers, EveryIncludeOfTheMonitorPointsDownwards) {
  const fs::path root = LANGMON_SOURCE_DIR;
  const std::regex include(R"re(#include "langmon/(\w+)/)re");
  int files = 0;
  for (std::string_view layer : kLayers) {
    for (const auto& item : fs::directory_iterator(root / layer)) {
      ++files;
      std::ifstream in(item.path());
      std::string line;
      while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        const int target = Rank(m[1].str());
        EXPECT_GE(target, Rank(layer)) << item.path().string() << ": " << line;
      }
    }
  }
  EXPECT_GT(files, 20);
}

TEST(Layers, HostTypesStayInTheEntryLayerAndTheBoundaries) {
  const fs::path root = LANGMON_SOURCE_DIR;
  testing_support::ExpectNoHostTypes(root, {"monitor", "commands", "protocol"});
  testing_support::ExpectHostTypesIn(root / "services");
}

}  // namespace
