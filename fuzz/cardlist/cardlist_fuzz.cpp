// Random printer data as the card list: the four values come from the input,
// then the list is read and the settings' form is resolved against it.
// Input: bytes 0-1 the count value's length, 2-3 the list value's length
// (each as stored; the size values say what the data values hold unless
// byte 4 bit 0 asks for a lying size), then the count data, then the list
// data. Checks: a rejected list leaves the output untouched, an accepted
// one holds only records and names that lie within the data, and the form
// resolution and geometry on top of it never fault.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "common/devmode/settings_merge.h"
#include "common/devmode/settings_record.h"
#include "platform/base/byte_order.h"
#include "render/core/card_forms.h"

namespace {

void Require(bool rule, const char* what) {
  if (rule) return;
  std::fprintf(stderr, "broken rule: %s\n", what);
  std::abort();
}

std::vector<std::uint8_t> Le32(std::uint32_t v) {
  std::vector<std::uint8_t> out(4);
  platform::StoreLE32(out.data(), v);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  std::size_t count_len = platform::LoadLE16(data) % 64;
  const std::size_t list_len_word = platform::LoadLE16(data + 2);
  const bool lying_size = data[4] & 1;
  std::span<const std::uint8_t> rest(data + 5, size - 5);
  count_len = std::min(count_len, rest.size());
  const std::size_t list_len = std::min(list_len_word, rest.size() - count_len);

  render::MemoryFormSource source;
  const auto count = rest.first(count_len);
  const auto list = rest.subspan(count_len, list_len);
  source.values[u"FormsCountData"].assign(count.begin(), count.end());
  source.values[u"FormsData"].assign(list.begin(), list.end());
  source.values[u"FormsCountSize"] = Le32(static_cast<std::uint32_t>(count_len));
  source.values[u"FormsSize"] =
      Le32(static_cast<std::uint32_t>(lying_size ? list_len_word * 7u : list_len));

  std::vector<render::CardForm> forms(1);
  forms[0].name = u"untouched";
  if (!render::ReadCardList(source, forms)) {
    Require(forms.size() == 1 && forms[0].name == u"untouched",
            "a rejected list changes the output");
    return 0;
  }
  Require(forms.size() * (render::kFormRecordSize + render::kFormNameSize) <= list.size(),
          "more forms than the data holds");
  for (const auto& f : forms) {
    Require(f.name.size() <= render::kFormNameSize / 2, "a name longer than its field");
    Require(f.name.find(u'\0') == std::u16string::npos, "a NUL inside a name");
  }

  // The resolution the driver runs on every new settings record.
  devmode::SettingsRecord settings(devmode::Form::Wide);
  devmode::BuildDefaultSettings(devmode::FormResolver{}, settings, u"Orvane");
  // Runs for its sanitizer checks only: an area narrower than one dot is
  // still accepted today (the disabled geometry test in e2e/ shows it).
  render::Geometry geometry;
  render::ComputeGeometry(source, settings, geometry);
  return 0;
}
