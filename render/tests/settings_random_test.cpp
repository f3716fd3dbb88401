// The merge invariants over a few thousand random incoming records, in both
// forms: mutations of a valid record (so every tier is reached) and plain
// noise.
#include <gtest/gtest.h>

#include <random>

#include "common/devmode/tests/settings_test_support.h"
#include "platform/base/byte_order.h"
#include "render/core/settings_check.h"

namespace render {
namespace {

using devmode::Form;

TEST(SettingsRandom, MergedRecordsKeepTheInvariants) {
  std::mt19937 rng(20261216);
  for (Form form : {Form::Wide, Form::Narrow}) {
    const devmode::SettingsRecord base = devmode::testing::Defaults(form);
    for (int round = 0; round < 3000; ++round) {
      std::vector<std::uint8_t> in(base.bytes().begin(), base.bytes().end());
      if (round % 10 == 0) {
        // Noise of any length, sometimes shorter than a header.
        in.resize(rng() % (in.size() + 40));
        for (auto& b : in) b = static_cast<std::uint8_t>(rng());
      } else {
        // A valid record with some of its bytes changed.
        int changes = 1 + static_cast<int>(rng() % 40);
        for (int i = 0; i < changes; ++i) in[rng() % in.size()] = static_cast<std::uint8_t>(rng());
        if (round % 3 == 0) {
          // Keep the header intact so the private part is considered.
          std::copy_n(base.bytes().begin(), devmode::PublicSize(form), in.begin());
          platform::StoreLE32(in.data() + devmode::PublicSize(form), devmode::kSignatureValue);
        }
      }
      std::string fault = MergeAndCheck(form, in);
      ASSERT_EQ(fault, "") << "round " << round << (form == Form::Wide ? " wide" : " narrow");
    }
  }
}

}  // namespace
}  // namespace render
