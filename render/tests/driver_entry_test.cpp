/*
 * Checks the driver's entry points one at a time against a FakeEngine. The query and enable calls
 * must hand out the version and function table. A new device must report fixed capabilities in
 * portrait, landscape and monochrome. Failed creation and disabling must release every module,
 * palette and surface. Further tests damage the device record or its surface and expect each entry
 * point called to refuse with ERROR_INVALID_DATA, check the pool sizes chosen per ribbon and
 * option, and reset a device between the pages of a two-sided job, either carrying the waiting
 * front over or sending it at once with a blank back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "common/devmode/tests/settings_test_support.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "render/driver/document.h"
#include "render/driver/entry_points.h"
#include "render/tests/fake_engine.h"
#include "render/tests/stream_reader.h"

namespace render {
namespace {

using devmode::SettingsRecord;
using devmode::testing::Defaults;
using devmode::testing::Set;
using devmode::testing::With;
using testing::FakeEngine;
using testing::TestDevice;

// Too small a size and a null buffer both fail with ERROR_INSUFFICIENT_BUFFER yet still report the
// 4 bytes needed; an unknown mode reports 0.
TEST(DriverQueries, QueryDriverInfo) {
  struct Case {
    DWORD mode, size;
    bool buffer;
    BOOL ok;
    DWORD error, needed;
  } cases[] = {{DRVQUERY_USERMODE, 4, true, TRUE, 0, 4},
               {DRVQUERY_USERMODE, 3, true, FALSE, ERROR_INSUFFICIENT_BUFFER, 4},
               {DRVQUERY_USERMODE, 4, false, FALSE, ERROR_INSUFFICIENT_BUFFER, 4},
               {2, 4, true, FALSE, ERROR_INVALID_PARAMETER, 0}};
  for (const Case& c : cases) {
    DWORD value = 0, needed = 0;
    // Cleared before each call, so the error read below can only come from this call.
    SetLastError(0);
    EXPECT_EQ(QueryDriverInfo(c.mode, c.buffer ? &value : nullptr, c.size, &needed), c.ok);
    EXPECT_EQ(needed, c.needed);
    if (c.ok) {
      EXPECT_EQ(value, 1u);
    } else {
      EXPECT_EQ(GetLastError(), c.error);
    }
  }
}

TEST(DriverQueries, EnableDriverGivesTheFunctionTable) {
  DRVENABLEDATA data{};
  SetLastError(0);
  // A version of 0x10000 is refused with ERROR_BAD_DRIVER_LEVEL; a data size of 11, one below 12,
  // is refused too.
  EXPECT_FALSE(EnableDriver(0x10000, 12, &data));
  EXPECT_EQ(GetLastError(), ERROR_BAD_DRIVER_LEVEL);
  EXPECT_FALSE(EnableDriver(0x20000, 11, &data));
  ASSERT_TRUE(EnableDriver(0x20000, 12, &data));
  EXPECT_EQ(data.iDriverVersion, 0x20000u);
  ASSERT_EQ(data.c, 14u);
  std::map<ULONG, void*> table;
  // Keyed by iFunc, so a map of 14 entries proves the 14 entries name distinct functions.
  for (ULONG i = 0; i < data.c; ++i) table[data.pdrvfn[i].iFunc] = data.pdrvfn[i].pfn;
  EXPECT_EQ(table.size(), 14u);
  EXPECT_EQ(table[INDEX_DrvEnablePDEV], reinterpret_cast<void*>(&DrvEnablePDEV));
  EXPECT_EQ(table[INDEX_DrvSendPage], reinterpret_cast<void*>(&DrvSendPage));
  EXPECT_EQ(table[INDEX_DrvEscape], reinterpret_cast<void*>(&DrvEscape));
  // Both banding indices lead to the same function.
  EXPECT_EQ(table[INDEX_DrvNextBand], table[INDEX_DrvStartBanding]);
}

TEST(DeviceLifecycle, PortraitCapabilities) {
  FakeEngine engine;
  TestDevice dev(engine, nullptr);
  ASSERT_TRUE(dev.ok());
  const GDIINFO& g = dev.caps;
  EXPECT_EQ(g.ulVersion, 0x4015u);
  EXPECT_EQ(g.ulTechnology, 2u);
  // Sizes are negative; 170 is taken off the 53849 width and 85768 length.
  EXPECT_EQ(static_cast<LONG>(g.ulHorzSize), -(53849 - 170));
  EXPECT_EQ(static_cast<LONG>(g.ulVertSize), -(85768 - 170));
  EXPECT_EQ(g.ulHorzRes, 634u);
  EXPECT_EQ(g.ulVertRes, 1011u);
  EXPECT_EQ(g.cBitsPixel, 32u);
  EXPECT_EQ(g.ulNumColors, 8u);
  EXPECT_EQ(g.ulLogPixelsX, 300u);
  EXPECT_EQ(g.flTextCaps, 0x3FFFu);
  EXPECT_EQ(g.ulAspectXY, 424u);
  EXPECT_EQ(g.denStyleStep, 12);
  EXPECT_EQ(g.ptlPhysOffset.x, 2);
  EXPECT_EQ(g.ptlPhysOffset.y, 2);
  // Physical width 638 equals the 634-pixel surface plus the offset of 2 on each side.
  EXPECT_EQ(g.szlPhysSize.cx, 638);
  EXPECT_EQ(g.ciDevice.Red.x, 6380);
  EXPECT_EQ(g.ciDevice.MagentaInCyanDye, 585);
  EXPECT_EQ(g.ciDevice.MagentaInYellowDye, 10000);
  EXPECT_EQ(g.ulHTPatternSize, 5u);
  EXPECT_EQ(dev.info.flGraphicsCaps, 0x81CFu);
  EXPECT_EQ(dev.info.iDitherFormat, BMF_32BPP);
  EXPECT_NE(dev.info.hpalDefault, nullptr);
  EXPECT_EQ(dev.surface->sizlBitmap.cx, 634);
  EXPECT_EQ(dev.surface->sizlBitmap.cy, 1011);
  EXPECT_EQ(engine.lastHooks, HOOK_TEXTOUT);
  // Left and top 2; right 2+634 = 636; bottom 2+1011 = 1013.
  EXPECT_EQ(dev.device().surfaceRect, (std::array<std::int32_t, 4>{2, 2, 636, 1013}));
}

TEST(DeviceLifecycle, LandscapeSwapsTheSurfaceAndCapabilities) {
  FakeEngine engine;
  SettingsRecord s = With({"dmOrientation=2"});
  TestDevice dev(engine, &s);
  ASSERT_TRUE(dev.ok());
  EXPECT_EQ(dev.surface->sizlBitmap.cx, 1011);  // the printable length
  EXPECT_EQ(dev.surface->sizlBitmap.cy, 634);
  EXPECT_EQ(dev.caps.ulHorzRes, 1011u);
  EXPECT_EQ(dev.caps.ulVertRes, 634u);
  EXPECT_EQ(static_cast<LONG>(dev.caps.ulHorzSize), -(85768 - 170));
  // In landscape, the physical size swaps to 1015 by 638.
  EXPECT_EQ(dev.caps.szlPhysSize.cx, 1015);
  EXPECT_EQ(dev.caps.szlPhysSize.cy, 638);
  // The x offset is measured from the far end: 1015-2-1011 = 2.
  EXPECT_EQ(dev.caps.ptlPhysOffset.x, 1015 - 2 - 1011);
  EXPECT_EQ(dev.caps.ptlPhysOffset.y, 2);
  // Portrait's top and bottom, 2 and 1013, mirrored against the length 1015 give left 2 and right
  // 1013.
  EXPECT_EQ(dev.device().surfaceRect, (std::array<std::int32_t, 4>{1015 - 1013, 2, 1015 - 2, 636}));
}

TEST(DeviceLifecycle, MonochromeColourCapabilities) {
  FakeEngine engine;
  SettingsRecord s = With({"dmColor=1"});
  TestDevice dev(engine, &s);
  ASSERT_TRUE(dev.ok());
  EXPECT_EQ(dev.caps.cBitsPixel, 1u);
  EXPECT_EQ(dev.caps.ulNumColors, 2u);
}

TEST(DeviceLifecycle, FailedCreationReleasesEverything) {
  struct Case {
    const char* what;
    std::function<void(FakeEngine&)> spoil;
    DWORD error;
  } cases[] = {
      {"no driver info", [](FakeEngine& e) { e.failDriverInfo = true; },
       ERROR_UNKNOWN_PRINTER_DRIVER},
      {"no card list", [](FakeEngine& e) { e.forms.values.clear(); }, ERROR_INVALID_DATA},
      {"no data file", [](FakeEngine& e) { e.dataFile.clear(); }, ERROR_INVALID_DATA},
  };
  for (const Case& c : cases) {
    FakeEngine engine;
    c.spoil(engine);
    SetLastError(0);
    {
      // Scoped so the destructor runs before the counts are checked; with a null pdev it disables
      // nothing, so DrvEnablePDEV itself must have released what it took.
      TestDevice dev(engine, nullptr);
      EXPECT_EQ(dev.pdev, nullptr) << c.what;
    }
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_EQ(engine.liveModules, 0) << c.what;
    EXPECT_EQ(engine.livePalettes, 0) << c.what;
  }
}

TEST(DeviceLifecycle, DisableReleasesModulePaletteAndSurface) {
  FakeEngine engine;
  {
    TestDevice dev(engine, nullptr);
    ASSERT_TRUE(dev.ok());
    EXPECT_EQ(engine.liveModules, 1);
    EXPECT_EQ(engine.surfaces.size(), 1u);
  }
  // The destructor's DrvDisableSurface and DrvDisablePDEV brought every count back to zero.
  EXPECT_EQ(engine.liveModules, 0);
  EXPECT_EQ(engine.livePalettes, 0);
  EXPECT_TRUE(engine.surfaces.empty());
}

TEST(DeviceLifecycle, DamagedRecordIsRefusedEverywhere) {
  FakeEngine engine;
  TestDevice dev(engine, nullptr);
  ASSERT_TRUE(dev.ok());
  Device& d = dev.device();
  Device* saved = d.selfEnd;
  // A null selfEnd is what marks the record as damaged for every call below; the saved pointer
  // restores it later.
  d.selfEnd = nullptr;
  // Passes only when the call failed with ERROR_INVALID_DATA, then clears the error so each check
  // stands alone.
  auto refused = [](bool failed) {
    bool ok = failed && GetLastError() == ERROR_INVALID_DATA;
    SetLastError(0);
    return ok;
  };
  SetLastError(0);
  EXPECT_TRUE(refused(!DrvEnableSurface(dev.pdev)));
  EXPECT_TRUE(refused(!DrvResetPDEV(dev.pdev, dev.pdev)));
  EXPECT_TRUE(refused(!DrvStartDoc(dev.surface, nullptr, 1)));
  EXPECT_TRUE(refused(!DrvStartPage(dev.surface)));
  EXPECT_TRUE(refused(!DrvSendPage(dev.surface)));
  EXPECT_TRUE(refused(!DrvEndDoc(dev.surface, 0)));
  EXPECT_TRUE(refused(!DrvTextOut(dev.surface, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, 0)));
  // The escape reports refusal as -1 rather than through the last error.
  EXPECT_EQ(DrvEscape(dev.surface, QUERYESCSUPPORT, 0, nullptr, 0, nullptr),
            static_cast<ULONG>(-1));
  DrvCompletePDEV(dev.pdev, nullptr);
  // DrvCompletePDEV returns nothing, so only the error it left is checked.
  EXPECT_TRUE(refused(true));
  DrvDisableSurface(dev.pdev);  // refused: the surface must survive
  EXPECT_EQ(engine.surfaces.size(), 1u);
  DrvDisablePDEV(dev.pdev);  // refused: nothing is freed
  EXPECT_EQ(engine.liveModules, 1);
  // Surfaces that are not 32-bit bitmaps laid out inside their bits are
  // refused too.
  d.selfEnd = saved;
  const SURFOBJ good = *dev.surface;
  // Each lambda breaks one surface property; the surface is restored after each, so every refusal
  // comes from that one change.
  for (auto spoil : std::initializer_list<void (*)(SURFOBJ&)>{
           [](SURFOBJ& s) { s.iBitmapFormat = BMF_24BPP; },
           [](SURFOBJ& s) { s.iType = STYPE_DEVICE; }, [](SURFOBJ& s) { s.lDelta = -4; },
           [](SURFOBJ& s) { s.cjBits -= 4; }, [](SURFOBJ& s) { s.sizlBitmap.cy += 1; },
           [](SURFOBJ& s) { s.pvScan0 = s.pvBits; }}) {
    spoil(*dev.surface);
    EXPECT_TRUE(refused(!DrvStartDoc(dev.surface, nullptr, 1)));
    *dev.surface = good;
  }
  // The restored surface is accepted, showing that the refusals came from the spoiled fields
  // alone.
  EXPECT_TRUE(DrvStartDoc(dev.surface, nullptr, 1));
}

TEST(DeviceLifecycle, PoolsFollowTheRibbonAndOptions) {
  struct Case {
    std::initializer_list<const char*> settings;
    std::uint32_t gather, scratch, streams, errors, history, luminance, tracks, passThrough;
  } cases[] = {
      {{"ribbonType=1"}, 0, 2, 1, 0, 1, 1, 5, 1},
      {{"ribbonType=4", "dmDuplex=2"}, 1, 2, 4, 0, 1, 1, 5, 1},  // the back is gathered
      {{"ribbonType=5", "dmOrientation=2"}, 1, 2, 2, 0, 2, 1, 5, 1},
      {{"ribbonType=0", "resinDither=1"}, 0, 2, 1, 2, 1, 1, 5, 1},
      {{"ribbonType=5", "resinDither=1"}, 0, 2, 2, 0, 2, 1, 5, 1},  // no resin panels
  };
  for (const Case& c : cases) {
    FakeEngine engine;
    SettingsRecord s = With(c.settings);
    TestDevice dev(engine, &s);
    ASSERT_TRUE(dev.ok()) << *c.settings.begin();
    const Device& d = dev.device();
    EXPECT_EQ(d.lineGather.count, c.gather) << *c.settings.begin();
    EXPECT_EQ(d.lineScratch.count, c.scratch) << *c.settings.begin();
    // The second scratch line starts with 0x8C for every ribbon and option below.
    EXPECT_EQ(d.lineScratch.element(1)[0], 0x8C) << *c.settings.begin();
    EXPECT_EQ(d.panelStreams.count, c.streams) << *c.settings.begin();
    // Element sizes are the same for every case; only the counts follow the settings.
    EXPECT_EQ(d.panelStreams.elementSize, 556u);
    EXPECT_EQ(d.ditherTables.elementSize, 4352u);
    EXPECT_EQ(d.errorRows.count, c.errors) << *c.settings.begin();
    EXPECT_EQ(d.historyRows.count, c.history) << *c.settings.begin();
    EXPECT_EQ(d.historyRows.elementSize, 686u);
    EXPECT_EQ(d.luminanceTables.count, c.luminance) << *c.settings.begin();
    EXPECT_EQ(d.magneticTracks.count, c.tracks) << *c.settings.begin();
    EXPECT_EQ(d.magneticTracks.elementSize, 203u);
    EXPECT_EQ(d.passThrough.count, c.passThrough) << *c.settings.begin();
    EXPECT_EQ(d.textScratch.elementSize, 1024u);
  }
}

TEST(DeviceLifecycle, ResetBetweenFrontAndBackKeepsTheFrontsPanelData) {
  FakeEngine engine;
  SettingsRecord s = With({"dmDuplex=2", "ribbonType=1"});
  auto old_dev = std::make_unique<TestDevice>(engine, &s);
  ASSERT_TRUE(old_dev->ok());
  ASSERT_TRUE(DrvStartDoc(old_dev->surface, const_cast<WCHAR*>(u"doc"), 1));
  ASSERT_TRUE(DrvStartPage(old_dev->surface));
  old_dev->Fill(0, 0, 100, 50, 0);  // black block on the front
  ASSERT_TRUE(DrvSendPage(old_dev->surface));
  // The two-sided front waits in the device's first panel stream instead of being written.
  const std::vector<std::uint8_t> front = old_dev->device().panelStreams.streams[0].Bytes();
  ASSERT_FALSE(front.empty());

  // New settings for the back page: another ribbon, still two-sided. The
  // engine enables the new device and its surface before the reset.
  SettingsRecord back_settings = With({"dmDuplex=2", "ribbonType=5", "verticalOffset=3"});
  // The new device is created before the reset, as the engine would have it.
  TestDevice new_dev(engine, &back_settings);
  ASSERT_TRUE(new_dev.ok());
  ASSERT_TRUE(DrvResetPDEV(old_dev->pdev, new_dev.pdev));
  // The reset leaves the stream empty, since the front carries over to the new device.
  EXPECT_TRUE(engine.written.empty());  // no blank back for a carried job
  // Destroying the old device must not free the front's data now held by the new one.
  old_dev.reset();

  Device& d = new_dev.device();
  EXPECT_EQ(d.panelStreams.streams[0].Bytes(), front);
  // Ribbon 1 stays although the new settings ask for ribbon 5, and the history pool matches the
  // resin-ribbon count of 1 from the pool test.
  EXPECT_EQ(d.settings.I32(devmode::off::kRibbonType), 1);
  EXPECT_EQ(d.historyRows.count, 1u);  // pools made again for the resin ribbon
  EXPECT_EQ(d.pageCount, 1u);

  // The document goes on: the back page completes the card with the front's data.
  ASSERT_TRUE(DrvStartDoc(new_dev.surface, const_cast<WCHAR*>(u"doc"), 1));
  ASSERT_TRUE(DrvStartPage(new_dev.surface));
  ASSERT_TRUE(DrvSendPage(new_dev.surface));
  // The front's carried bytes appear unchanged somewhere in the written card.
  auto found =
      std::search(engine.written.begin(), engine.written.end(), front.begin(), front.end());
  EXPECT_NE(found, engine.written.end());
  EXPECT_EQ(d.pageCount, 2u);
  EXPECT_TRUE(DrvEndDoc(new_dev.surface, 0));
}

TEST(DeviceLifecycle, ResetToOneSidedSendsTheWaitingFrontWithABlankBack) {
  FakeEngine engine;
  SettingsRecord s = With({"dmDuplex=2"});
  auto old_dev = std::make_unique<TestDevice>(engine, &s);
  ASSERT_TRUE(DrvStartDoc(old_dev->surface, nullptr, 1));
  ASSERT_TRUE(DrvStartPage(old_dev->surface));
  old_dev->Fill(0, 0, 10, 1, 0);
  ASSERT_TRUE(DrvSendPage(old_dev->surface));
  // Two-sided: the front waits, so nothing is written yet.
  ASSERT_TRUE(engine.written.empty());

  SettingsRecord single = With({});
  TestDevice new_dev(engine, &single);
  ASSERT_TRUE(DrvResetPDEV(old_dev->pdev, new_dev.pdev));
  // The waiting front goes out as a whole card at once, with "F" but no back panel.
  EXPECT_EQ(
      testing::Describe(engine.written),
      (std::vector<std::string>{"XZ", "W", "J 2 127", "C3,10,0,0; records 1 (1) c", "F", "j"}));
  // The old document is closed, and the new device starts with no carried job and no pages
  // counted.
  EXPECT_EQ(old_dev->device().jobState & kDocStarted, 0u);
  EXPECT_EQ(new_dev.device().jobState & kCarryJob, 0u);
  EXPECT_EQ(new_dev.device().pageCount, 0u);
}

}  // namespace
}  // namespace render
