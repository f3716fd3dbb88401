// What `orvane sim set` tells the device model for each setting typed.
#include "cli/sim_error_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Settings = std::optional<std::vector<std::string>>;

TEST(SimSettings, NamesBecomeTheModelsSettingsAndClearUndoesEveryOne) {
  const struct {
    const char* typed;
    Settings sent;
  } cases[] = {
      {"error=ribbon-out", std::vector<std::string>{"error=24"}},
      {"error=cover-open", std::vector<std::string>{"cover=1"}},
      {"error=13", std::vector<std::string>{"error=13"}},
      {"ribbon-percent=5", std::vector<std::string>{"ribbon-percent=5"}},
      // "error=cover-open" opens the cover: clearing the errors closes it.
      {"clear", std::vector<std::string>{"clear", "cover=0"}},
      {"error=bogus", std::nullopt},
      {"error=", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::ModelSettings(c.typed), c.sent) << c.typed;
}

}  // namespace
