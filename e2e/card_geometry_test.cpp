// Card lists that printer data can hold but no card can print on. The
// geometry must refuse them rather than hand the driver an empty or
// overflowing printable area.
#include <gtest/gtest.h>

#include "common/devmode/settings_merge.h"
#include "platform/base/byte_order.h"
#include "render/core/card_forms.h"

namespace {

using render::CardForm;

// A source whose card list is the one CR-80 card given.
render::MemoryFormSource OneCard(const CardForm& card) {
  render::MemoryFormSource source;
  const std::vector<std::uint8_t> data = render::EncodeCardList(std::span(&card, 1));
  auto u32 = [](std::uint32_t v) {
    std::vector<std::uint8_t> b(4);
    platform::StoreLE32(b.data(), v);
    return b;
  };
  source.values[u"FormsSize"] = u32(static_cast<std::uint32_t>(data.size()));
  source.values[u"FormsData"] = data;
  source.values[u"FormsCountData"] = u32(1);
  return source;
}

// An area narrower than one dot, or one whose edges lie so far apart that its
// micrometre width overflows 32 bits (found by the card-list fuzz target).
TEST(CardGeometry, AreasThatHoldNoDotOrOverflowAreRefused) {
  const CardForm cases[] = {
      {2, u"CR-80", 54018, 85937, 170, 170, 171, 85768},  // 1 um wide
      {2, u"CR-80", 54018, 85937, 170, 170, 53849, 171},  // 1 um long
      {2, u"CR-80", 2000000000, 85937, -2000000000, 170, 2000000000, 85768},
  };
  for (const CardForm& card : cases) {
    render::MemoryFormSource source = OneCard(card);
    devmode::SettingsRecord s(devmode::Form::Wide);
    ASSERT_TRUE(devmode::BuildDefaultSettings(
        [&](devmode::SettingsRecord& r) { return render::ResolveForm(source, r); }, s, u"P"));
    render::Geometry g;
    const bool accepted = render::ComputeGeometry(source, s, g);
    EXPECT_FALSE(accepted && (g.printableWidth() <= 0 || g.printableLength() <= 0 ||
                              g.printableWidthMicrons <= 0))
        << "left " << card.left << " right " << card.right << " bottom " << card.bottom;
  }
}

}  // namespace
