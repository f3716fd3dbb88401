/*
 * Tests how ResolveForm maps the paper fields of a settings record onto the card list read from a
 * FakeFormSource, how ComputeGeometry turns the resolved card into dot and micron geometry, and
 * how the card list is stored as byte values. Each test starts from Resolved, which builds default
 * settings with ResolveForm as the resolver. Paper then overwrites the paper fields and their bits
 * before the call under test. Failures are checked through the last error code after the source's
 * stored values are spoiled.
 */
#include "render/core/card_forms.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/devmode/settings_merge.h"
#include "platform/base/byte_order.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "render/tests/fake_form_source.h"

namespace render {
namespace {

using namespace devmode;
using testing::FakeFormSource;

SettingsRecord Resolved(FakeFormSource& source) {
  SettingsRecord s;
  // ResolveForm is passed as the callback, so the defaults come out already resolved. EXPECT
  // rather than ASSERT lets the caller go on with whatever s holds.
  EXPECT_TRUE(
      BuildDefaultSettings([&](SettingsRecord& r) { return ResolveForm(source, r); }, s, u"P"));
  return s;
}

void Paper(SettingsRecord& s, std::uint32_t fields, int size, int width, int length,
           std::u16string_view name) {
  // All four paper bits are cleared before the requested ones are set, so fields decides exactly
  // which of size, width, length and name ResolveForm sees.
  s.SetU32(off::kFields,
           (s.U32(off::kFields) & ~(DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME)) |
               fields);
  s.SetI16(off::kPaperSize, static_cast<std::int16_t>(size));
  s.SetI16(off::kPaperWidth, static_cast<std::int16_t>(width));
  s.SetI16(off::kPaperLength, static_cast<std::int16_t>(length));
  s.SetName(off::kFormName, name);
}

TEST(CardForms, ResolutionTable) {
  struct Case {
    const char* what;
    std::uint32_t fields;
    int size, width, length;
    std::u16string name;
    std::uint32_t cardSizeIndex;
    // expected
    std::uint32_t index;
    int paperSize, paperWidth, paperLength;
    std::u16string formName;
    std::uint32_t formFlags;
  } cases[] = {
      {"paper 257", DM_PAPERSIZE, 257, 0, 0, u"", 1, 0, 257, 540, 859, u"CR-80", 2},
      {"paper 258", DM_PAPERSIZE, 258, 0, 0, u"", 0, 1, 258, 524, 844, u"CR-79", 2},
      {"custom near CR-80", DM_PAPERLENGTH | DM_PAPERWIDTH, 0, 540, 859, u"", 1, 0, 257, 540, 859,
       u"CR-80", 2},
      {"custom smaller", DM_PAPERLENGTH | DM_PAPERWIDTH, 0, 500, 800, u"", 0, 1, 258, 500, 800,
       u"CR-79", 2},
      {"letter falls back", DM_PAPERSIZE, 1, 0, 0, u"", 1, 1, 258, 524, 844, u"CR-79", 2},
      {"card name", DM_FORMNAME, 0, 0, 0, u"CR-79", 0, 1, 258, 524, 844, u"CR-79", 0},
      {"system form name", DM_FORMNAME, 0, 0, 0, u"Card Small", 0, 1, 2, 524, 844, u"CR-79", 2},
      {"unknown name", DM_FORMNAME, 0, 0, 0, u"Poster", 1, 1, 258, 524, 844, u"CR-79", 2},
      {"paper 259 beyond list", DM_PAPERSIZE, 259, 0, 0, u"", 0, 0, 257, 540, 859, u"CR-80", 2},
  };
  // An unmatched size or name falls back to the preset kCardSizeIndex, as 259, size 1 and "Poster"
  // do. Custom width and length stay in the record while their field bits are cleared. Only a form
  // name found in the card list gives formFlags 0; every other case gives 2.
  for (const Case& c : cases) {
    FakeFormSource source;
    SettingsRecord s = Resolved(source);
    Paper(s, c.fields, c.size, c.width, c.length, c.name);
    s.SetU32(off::kCardSizeIndex, c.cardSizeIndex);
    ASSERT_TRUE(ResolveForm(source, s)) << c.what;
    EXPECT_EQ(s.U32(off::kFormIndex), c.index) << c.what;
    // kCardSizeIndex is rewritten to the resolved index too, not left at its preset value.
    EXPECT_EQ(s.U32(off::kCardSizeIndex), c.index) << c.what;
    EXPECT_EQ(s.I16(off::kPaperSize), c.paperSize) << c.what;
    EXPECT_EQ(s.I16(off::kPaperWidth), c.paperWidth) << c.what;
    EXPECT_EQ(s.I16(off::kPaperLength), c.paperLength) << c.what;
    EXPECT_EQ(s.Name(off::kFormName), c.formName) << c.what;
    EXPECT_EQ(s.U32(off::kFormFlags), c.formFlags) << c.what;
    EXPECT_EQ(s.U32(off::kFields) & (DM_PAPERLENGTH | DM_PAPERWIDTH), 0u) << c.what;
  }
}

TEST(CardForms, Cr80GeometryAt300Dpi) {
  FakeFormSource source;
  SettingsRecord s = Resolved(source);
  Geometry g;
  ASSERT_TRUE(ComputeGeometry(source, s, g));
  EXPECT_EQ(g.cardWidthDots, 638);
  // 85937 um x 300 / 25400 = 1015.004, truncated.
  EXPECT_EQ(g.cardLengthDots, 1015);
  // The form area is inset 2 dots on each side, so 638 - 4 = 634 printable dots across and 1015 -
  // 4 = 1011 down.
  EXPECT_EQ(g.formAreaDots, (std::array<std::int32_t, 4>{2, 2, 636, 1013}));
  EXPECT_EQ(g.formAreaDotsCopy, g.formAreaDots);
  EXPECT_EQ(g.printableWidth(), 634);
  EXPECT_EQ(g.printableLength(), 1011);
  // The width in microns is the right edge minus the left edge of the imageable area, the same
  // pair the custom test finds at kRequestedArea and kRequestedArea+8.
  EXPECT_EQ(g.printableWidthMicrons, 53849 - 170);
  EXPECT_EQ(g.requestedWidthDots, 638);
}

TEST(CardForms, CustomRequestIsClippedToTheImageableArea) {
  FakeFormSource source;
  SettingsRecord s = Resolved(source);
  Paper(s, DM_PAPERLENGTH | DM_PAPERWIDTH, 0, 540, 859, u"");
  Geometry g;
  ASSERT_TRUE(ComputeGeometry(source, s, g));
  // A paper width of 540 becomes 54000 microns, which is wider than the imageable area.
  EXPECT_EQ(s.I32(off::kRequestedWidth), 54000);
  EXPECT_EQ(s.I32(off::kRequestedArea), 170);
  EXPECT_EQ(s.I32(off::kRequestedArea + 8), 53849);
  // The printable width stays 634 dots despite the wider request, because it is clipped to the
  // imageable area.
  EXPECT_EQ(g.printableWidth(), 634);
}

TEST(CardForms, ResolutionFailures) {
  struct Case {
    const char* what;
    std::function<void(FakeFormSource&)> spoil;
    DWORD error;
  } cases[] = {
      {"no list", [](FakeFormSource& f) { f.values.erase(u"FormsData"); }, ERROR_FILE_NOT_FOUND},
      {"count beyond data",
       [](FakeFormSource& f) { platform::StoreLE32(f.values[u"FormsCountData"].data(), 5); },
       ERROR_INVALID_DATA},
      {"one card and index 1",
       [](FakeFormSource& f) {
         auto forms = ShippedCardList();
         auto one = EncodeCardList(std::span<const CardForm>(forms).first(1));
         platform::StoreLE32(f.values[u"FormsSize"].data(), static_cast<std::uint32_t>(one.size()));
         f.values[u"FormsData"] = one;
         platform::StoreLE32(f.values[u"FormsCountData"].data(), 1);
       },
       ERROR_INVALID_DATA},
  };
  // "no list" removes FormsData, "count beyond data" claims 5 entries, and the third case leaves
  // one card while the index asks for entry 1.
  for (const Case& c : cases) {
    FakeFormSource source;
    SettingsRecord s = Resolved(source);
    Paper(s, 0, 0, 0, 0, u"");
    // With no paper bits set, ResolveForm falls back to index 1, which the third case makes out of
    // range.
    s.SetU32(off::kCardSizeIndex, 1);
    c.spoil(source);
    // The last error is reset to 0, so the check sees only what ResolveForm sets.
    SetLastError(0);
    EXPECT_FALSE(ResolveForm(source, s)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST(CardForms, ShippedListRoundTrips) {
  FakeFormSource source;
  std::vector<CardForm> forms;
  ASSERT_TRUE(ReadCardList(source, forms));
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[1].name, u"CR-79");
  EXPECT_EQ(forms[1].width, 52409);
  EXPECT_EQ(forms[1].bottom, 84244);
  auto values = ShippedCardListValues();
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0].name, u"FormsSize");
  // FormsSize stores 192 as a little-endian 32-bit value, equal to the length of FormsData.
  EXPECT_EQ(platform::LoadLE32(values[0].bytes.data()), 192u);
  EXPECT_EQ(values[1].bytes.size(), 192u);
  // Names start after the two records.
  EXPECT_EQ(values[1].bytes[64], 'C');
  // At two bytes per character, byte 6 of the name at 128 is the fourth character, the '7' of
  // CR-79, so each name has a 64-byte slot.
  EXPECT_EQ(values[1].bytes[128 + 6], '7');
}

}  // namespace
}  // namespace render
