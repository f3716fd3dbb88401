// Line order, the 672-pixel cut, document and page state errors, and write
// failures, on the core and through the entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/devmode/tests/settings_test_support.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "render/core/page_converter.h"
#include "render/driver/entry_points.h"
#include "render/tests/core_page.h"
#include "render/tests/fake_engine.h"
#include "render/tests/fake_form_source.h"
#include "render/tests/stream_reader.h"

namespace render {
namespace {

using devmode::SettingsRecord;
using devmode::testing::With;
using testing::FakeEngine;
using testing::TestDevice;

// A 3 x 2 bottom-up surface whose pixel values are their top-down index.
struct TinySurface {
  std::vector<std::uint32_t> pixels = {3, 4, 5, 0, 1, 2};  // bottom row first in memory
  SurfaceView view() {
    auto* bytes = reinterpret_cast<std::uint8_t*>(pixels.data());
    return {bytes + 12, -12, 3, 2};
  }
};

std::vector<std::vector<std::uint32_t>> Walk(SurfaceView v, const LineOrder& o) {
  std::vector<std::vector<std::uint32_t>> lines;
  for (int i = 0; i < o.lines; ++i) {
    lines.emplace_back();
    for (int j = 0; j < o.length; ++j) {
      std::uint32_t p;
      std::memcpy(&p, v.scan0 + o.base + i * o.lineStep + j * o.pixelStep, 4);
      lines.back().push_back(p);
    }
  }
  return lines;
}

TEST(LineOrder, PerOrientationAndDirection) {
  using L = std::vector<std::vector<std::uint32_t>>;
  struct Case {
    bool landscape, reversed;
    L want;
  } cases[] = {
      {false, false, {{0, 1, 2}, {3, 4, 5}}},   // rows top to bottom, left to right
      {false, true, {{5, 4, 3}, {2, 1, 0}}},    // rows bottom to top, right to left
      {true, false, {{3, 0}, {4, 1}, {5, 2}}},  // columns left to right, bottom to top
      {true, true, {{2, 5}, {1, 4}, {0, 3}}},   // columns right to left, top to bottom
  };
  for (const Case& c : cases) {
    TinySurface s;
    LineOrder o = OrderFor(s.view(), c.landscape, c.reversed);
    EXPECT_EQ(Walk(s.view(), o), c.want) << c.landscape << c.reversed;
    EXPECT_EQ(o.contiguous(), !c.landscape && !c.reversed);
  }
}

TEST(LineOrder, RotationAndSideDecideTheDirection) {
  struct Case {
    std::initializer_list<const char*> settings;
    bool backPage, reversed;
  } cases[] = {
      {{}, false, false},
      {{}, true, true},  // the back of a two-sided card comes bottom row first
      {{"jobOptions=0x20000510"}, false, true},  // front rotated
      {{"jobOptions=0x60000410"}, true, false},  // back rotated
      {{"jobOptions=0x60000410"}, false, false},
      {{"jobOptions2=0x1002", "jobOptions=0x60000410"}, false, true},  // back only: back rotation
      {{"dmOrientation=2"}, true, false},  // landscape: either side alike
      {{"dmOrientation=2", "jobOptions=0x20000510"}, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageReversed(With(c.settings), c.backPage), c.reversed)
        << (c.settings.size() ? *c.settings.begin() : "defaults") << " back " << c.backPage;
  }
}

// Converts one line of a wide surface with the core and returns the records.
std::vector<std::uint8_t> ConvertWide(int black_from, int black_to) {
  const int width = 700;
  std::vector<std::uint32_t> pixels(width, 0xFFFFFF);
  for (int x = black_from; x < black_to; ++x) pixels[x] = 0;
  SurfaceView view{reinterpret_cast<std::uint8_t*>(pixels.data()), width * 4, width, 1};

  SettingsRecord s = With({"ribbonType=1"});
  testing::FakeFormSource forms;
  Geometry g;
  EXPECT_TRUE(ComputeGeometry(forms, s, g));
  testing::CorePage page(s, g, 0);
  EXPECT_TRUE(page.Convert(view));
  return page.stream.Bytes();
}

TEST(PageConversion, PixelsBeyondThe672ndAreNotPrinted) {
  EXPECT_TRUE(ConvertWide(672, 700).empty());
  std::vector<std::uint8_t> edge = ConvertWide(671, 700);
  ASSERT_EQ(edge.size(), 386u);
  EXPECT_EQ(edge[2 + 671 - 384] >> 4, 15);  // head dot 671 with leftDot 0
}

// The converter hands a single panel its lines in groups; the stream must
// be the one rendering them one by one in the page's line order gives.
TEST(PageConversion, LinesInGroupsGiveTheLineByLineStream) {
  for (auto settings : {std::initializer_list<const char*>{"resinDither=1"},
                        {"resinDither=1", "jobOptions=0x20000510"},
                        {"resinDither=1", "dmOrientation=2"}}) {
    SettingsRecord s = With(settings);
    testing::FakeFormSource forms;
    Geometry g;
    ASSERT_TRUE(ComputeGeometry(forms, s, g));
    const int width = 150, height = 41;  // no multiple of a group either way
    std::vector<std::uint32_t> pixels(width * height);
    for (int k = 0; k < width * height; ++k) pixels[k] = (k * 2654435761u) >> 8;
    const SurfaceView view{reinterpret_cast<std::uint8_t*>(pixels.data()), width * 4, width,
                           height};
    testing::CorePage page(s, g, 115);
    ASSERT_TRUE(page.Convert(view));

    testing::CorePage single(s, g, 115);
    RasterPage raster;
    raster.ribbonType = s.I32(devmode::off::kRibbonType);
    raster.errorDiffusion = true;
    raster.leftDot = 115;
    raster.ditherTables = single.dither;
    raster.history = single.history;
    raster.errorRowA = std::span(single.errors).first(kErrorRowSize);
    raster.errorRowB = std::span(single.errors).subspan(kErrorRowSize);
    LineRenderer renderer;
    ASSERT_TRUE(renderer.Start(raster));
    const auto lines = Walk(view, OrderFor(view, Landscape(s), PageReversed(s, false)));
    for (std::size_t y = 0; y < lines.size(); ++y) {
      renderer.Render(lines[y], static_cast<int>(y), single.merger.Current());
      ASSERT_TRUE(single.merger.Push(single.stream));
    }
    ASSERT_TRUE(single.merger.Flush(single.stream));
    EXPECT_GT(single.stream.length(), 10 * kRecordSize);
    EXPECT_EQ(page.stream.Bytes(), single.stream.Bytes())
        << *(settings.begin() + (settings.size() - 1));
  }
}

TEST(PageConversion, EmptyPageIsRefused) {
  std::uint32_t pixel = 0;
  SurfaceView view{reinterpret_cast<std::uint8_t*>(&pixel), 4, 0, 1};
  SettingsRecord s = With({});
  Geometry g;
  PageWork work;
  work.settings = &s;
  work.geometry = &g;
  SetLastError(0);
  EXPECT_FALSE(ConvertPage(view, work));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
}

TEST(DocumentFlow, PrintAreaKeepsARectangleFreeOfInk) {
  // Front in undefined-areas mode for print: rectangle 100..200 across the
  // card, counted from the card edge, is pixels 98..197 of the image.
  FakeEngine engine;
  SettingsRecord s = With({"areaOptions=0x30710000", "overlayAreasFront.0=100,0,200,1200"});
  TestDevice dev(engine, &s);
  ASSERT_TRUE(dev.ok());
  ASSERT_TRUE(DrvStartDoc(dev.surface, nullptr, 1));
  ASSERT_TRUE(DrvStartPage(dev.surface));
  dev.Fill(0, 0, 634, 1011, 0);
  ASSERT_TRUE(DrvSendPage(dev.surface));
  const auto& panel = dev.device().panelStreams.streams[0];
  std::vector<std::uint8_t> records = panel.Bytes();
  ASSERT_GE(records.size(), 386u);
  const std::uint8_t* data = records.data() + 386 * 2 + 2;  // a line past the first two
  auto level = [&](int pixel) {
    int x = 115 + pixel;
    return x < 384 ? data[x] & 0x0F : data[x - 384] >> 4;
  };
  for (int pixel : {0, 97, 198, 633}) EXPECT_GT(level(pixel), 1) << pixel;
  for (int pixel : {98, 150, 197}) EXPECT_LE(level(pixel), 1) << pixel;
}

TEST(DocumentFlow, CopiesSendTheSameOverlayBytes) {
  FakeEngine engine;
  SettingsRecord s = With({"ribbonType=4", "dmCopies=2", "areaOptions=0x30708000",
                           "overlayAreasFront.0=10,20,300,400"});
  TestDevice dev(engine, &s);
  ASSERT_TRUE(DrvStartDoc(dev.surface, nullptr, 1));
  ASSERT_TRUE(DrvStartPage(dev.surface));
  ASSERT_TRUE(DrvSendPage(dev.surface));
  ASSERT_TRUE(DrvEndDoc(dev.surface, 0));
  std::vector<std::vector<std::uint8_t>> overlays;
  for (const auto& b : testing::ReadBlocks(engine.written)) {
    if (b.content.size() > 5 && b.content[3] == 'C' && b.content[4] == '4')
      overlays.push_back(b.content);
  }
  ASSERT_EQ(overlays.size(), 2u);
  EXPECT_EQ(overlays[0], overlays[1]);
  // Defined areas: the 20 lines above the rectangle carry no overlay.
  const std::uint8_t* first = overlays[0].data() + 13;  // after "PFX C4,11,0,0;"
  ASSERT_EQ(first[0], 0x8C);
  EXPECT_EQ(first[1], 19);
  EXPECT_TRUE(std::all_of(first + 2, first + 386, [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(first[386 + 1], 255);  // then the rectangle's lines, at level 8 inside it
  EXPECT_EQ(first[386 + 2 + 115 + 10], 0x08);
}

TEST(DocumentFlow, CallsOutOfOrderFail) {
  FakeEngine engine;
  TestDevice dev(engine, nullptr);
  ASSERT_TRUE(dev.ok());
  auto gen_failure = [](BOOL result) {
    bool ok = !result && GetLastError() == ERROR_GEN_FAILURE;
    SetLastError(0);
    return ok;
  };
  EXPECT_TRUE(gen_failure(DrvEndDoc(dev.surface, 0)));
  EXPECT_TRUE(gen_failure(DrvSendPage(dev.surface)));
  ASSERT_TRUE(DrvStartDoc(dev.surface, nullptr, 1));
  EXPECT_TRUE(gen_failure(DrvStartDoc(dev.surface, nullptr, 1)));
  ASSERT_TRUE(DrvStartPage(dev.surface));
  EXPECT_TRUE(gen_failure(DrvStartPage(dev.surface)));
  // The page starts white whatever the surface held.
  EXPECT_EQ(*static_cast<std::uint32_t*>(dev.surface->pvScan0), 0xFFFFFFu);
  ASSERT_TRUE(DrvSendPage(dev.surface));
  EXPECT_EQ(dev.device().lineIndex, 1011);
  EXPECT_TRUE(DrvEndDoc(dev.surface, 0));
}

TEST(DocumentFlow, AllWhitePageSendsNoPanelBlock) {
  FakeEngine engine;
  TestDevice dev(engine, nullptr);
  ASSERT_TRUE(DrvStartDoc(dev.surface, nullptr, 1));
  ASSERT_TRUE(DrvStartPage(dev.surface));
  ASSERT_TRUE(DrvSendPage(dev.surface));
  ASSERT_TRUE(DrvEndDoc(dev.surface, 0));
  // zero block (8 + 512), card start, W, ribbon, card end.
  EXPECT_EQ(engine.written.size(), 520u + 13 + 12 + 14 + 12);
}

TEST(DocumentFlow, FailedWriteFailsThePageAndLaterCopies) {
  for (std::size_t accept : {std::size_t{0}, std::size_t{100}, std::size_t{600}}) {
    FakeEngine engine;
    SettingsRecord s = With({"dmCopies=3"});
    TestDevice dev(engine, &s);
    ASSERT_TRUE(DrvStartDoc(dev.surface, nullptr, 1));
    ASSERT_TRUE(DrvStartPage(dev.surface));
    dev.Fill(0, 0, 10, 10, 0);
    engine.failWritesAfter = accept;
    SetLastError(0);
    EXPECT_FALSE(DrvSendPage(dev.surface)) << accept;
    EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT) << accept;
    EXPECT_LE(engine.written.size(), accept);
  }
}

}  // namespace
}  // namespace render
