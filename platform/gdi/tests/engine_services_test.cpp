// The engine services a driver calls: bitmaps and their memory layout,
// association, handle checks, palettes, modules and default text drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/gdi/ddi.h"
#include "platform/gdi/engine_device.h"
#include "platform/gdi/surface_canvas.h"
#include "platform/gdi/tests/test_bitmap.h"
#include "platform/gdi/text_layout.h"
#include "platform/gdi/text_objects.h"
#include "testing/temp_home.h"

// fontconfig keeps its configuration for the life of the process; the leak
// checker of sanitizer builds would report it at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using platform::gdi::Rgb;
using platform::gdi::testing::Bitmap;

// Five 4-byte pixels make a 20-byte line, so three lines take 60 bytes. Without BMF_TOPDOWN,
// pvScan0 points at the last line (offset 40) and lDelta is −20, so stepping by lDelta still walks
// the lines top first.
TEST(EngCreateBitmap, LayoutFollowsTheTopDownFlag) {
  struct Case {
    FLONG flags;
    bool bottom_up;
  } cases[] = {{0, true}, {BMF_NOZEROINIT, true}, {BMF_TOPDOWN, false}};
  for (const Case& c : cases) {
    Bitmap bm(5, 3, c.flags);
    ASSERT_NE(bm.obj, nullptr);
    auto* bits = static_cast<std::uint8_t*>(bm.obj->pvBits);
    EXPECT_EQ(bm.obj->cjBits, 60u);
    EXPECT_EQ(bm.obj->iType, STYPE_BITMAP);
    EXPECT_EQ(bm.obj->iBitmapFormat, BMF_32BPP);
    if (c.bottom_up) {
      EXPECT_EQ(bm.obj->pvScan0, bits + 40);
      EXPECT_EQ(bm.obj->lDelta, -20);
    } else {
      EXPECT_EQ(bm.obj->pvScan0, bits);
      EXPECT_EQ(bm.obj->lDelta, 20);
    }
  }
}

// Without BMF_NOZEROINIT, all 7 × 4 pixels of the engine's own memory read as zero. Memory passed
// in by the caller is used as given, and its 0xAB bytes stay in place.
TEST(EngCreateBitmap, ZeroFillsItsOwnMemoryAndUsesTheCallers) {
  Bitmap bm(7, 4);
  auto* bits = static_cast<std::uint8_t*>(bm.obj->pvBits);
  EXPECT_EQ(std::count(bits, bits + bm.obj->cjBits, 0), 7 * 4 * 4);

  std::vector<std::uint8_t> mine(4 * 2 * 2, 0xAB);
  HBITMAP h = EngCreateBitmap({2, 2}, 8, BMF_32BPP, BMF_TOPDOWN, mine.data());
  SURFOBJ* obj = EngLockSurface(h);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->pvBits, mine.data());
  EXPECT_EQ(mine[0], 0xAB);
  EngUnlockSurface(obj);
  EXPECT_TRUE(EngDeleteSurface(h));
}

// The cases in turn: zero width, negative height, a 36-byte stride that is short of ten 4-byte
// pixels, a 42-byte stride that is not a multiple of four, a format other than 32 bits, and a size
// whose byte count does not fit in 32 bits.
TEST(EngCreateBitmap, RefusesBadShapes) {
  struct Case {
    SIZEL size;
    LONG stride;
    ULONG format;
  } cases[] = {
      {{0, 10}, 0, BMF_32BPP},   {{10, -1}, 40, BMF_32BPP}, {{10, 10}, 36, BMF_32BPP},
      {{10, 10}, 42, BMF_32BPP}, {{10, 10}, 40, BMF_1BPP},  {{0x40000000, 0x4000}, 0, BMF_32BPP},
  };
  for (const Case& c : cases) {
    // Cleared first, so an error left by an earlier case cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(EngCreateBitmap(c.size, c.stride, c.format, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

// Binding gives the device the driver's pdev pointer. Associating the bitmap copies that pointer
// and the device handle into the SURFOBJ and records the hook flags.
TEST(EngAssociateSurface, GivesTheSurfaceTheDriversDeviceAndHooks) {
  int pdev = 0;
  HDEV hdev = platform::gdi::CreateEngineDevice();
  ASSERT_TRUE(platform::gdi::BindEngineDevice(hdev, &pdev));
  HBITMAP h = EngCreateBitmap({4, 4}, 0, BMF_32BPP, 0, nullptr);
  ASSERT_TRUE(EngAssociateSurface(h, hdev, HOOK_TEXTOUT));
  EXPECT_EQ(platform::gdi::SurfaceHooks(h), HOOK_TEXTOUT);
  SURFOBJ* obj = EngLockSurface(h);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->dhpdev, &pdev);
  EXPECT_EQ(obj->hdev, hdev);
  EXPECT_EQ(obj->hsurf, h);
  EngUnlockSurface(obj);
  EXPECT_TRUE(EngDeleteSurface(h));
  platform::gdi::DeleteEngineDevice(hdev);
}

TEST(EngineHandles, UnknownOrDeletedHandlesFail) {
  HBITMAP deleted = EngCreateBitmap({1, 1}, 0, BMF_32BPP, 0, nullptr);
  ASSERT_TRUE(EngDeleteSurface(deleted));
  HDEV hdev = platform::gdi::CreateEngineDevice();
  HBITMAP live = EngCreateBitmap({1, 1}, 0, BMF_32BPP, 0, nullptr);
  int bogus = 0;
  SURFOBJ stray{};

  // Capture-free lambdas convert to plain function pointers, so every case takes all the handles
  // and uses only the ones it needs.
  struct Case {
    const char* what;
    bool (*call)(void* deleted, void* live, void* hdev, void* bogus, SURFOBJ* stray);
  } cases[] = {
      {"delete twice",
       [](void* d, void*, void*, void*, SURFOBJ*) { return !!EngDeleteSurface(d); }},
      {"lock deleted",
       [](void* d, void*, void*, void*, SURFOBJ*) { return EngLockSurface(d) != nullptr; }},
      {"associate deleted",
       [](void* d, void*, void* dev, void*, SURFOBJ*) { return !!EngAssociateSurface(d, dev, 0); }},
      {"associate bogus device",
       [](void*, void* l, void*, void* b, SURFOBJ*) { return !!EngAssociateSurface(l, b, 0); }},
      {"unlock stray",
       [](void*, void*, void*, void*, SURFOBJ* s) {
         // EngUnlockSurface returns nothing, so failure is read from the last error: a SURFOBJ the
         // engine never handed out must set ERROR_INVALID_HANDLE.
         EngUnlockSurface(s);
         return GetLastError() != ERROR_INVALID_HANDLE;
       }},
      {"delete palette",
       [](void*, void*, void*, void* b, SURFOBJ*) { return !!EngDeletePalette(b); }},
      {"free module",
       [](void*, void*, void*, void* b, SURFOBJ*) {
         EngFreeModule(b);
         return GetLastError() != ERROR_INVALID_HANDLE;
       }},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    // bogus is the address of an int that was never registered as a device, palette or module.
    EXPECT_FALSE(c.call(deleted, live, hdev, &bogus, &stray)) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << c.what;
  }
  EXPECT_TRUE(EngDeleteSurface(live));
  platform::gdi::DeleteEngineDevice(hdev);
}

// Deleting a locked surface retires its handle at once but keeps the object and its bits until the
// lock is released. The second unlock then finds nothing and reports ERROR_INVALID_HANDLE.
TEST(EngDeleteSurface, ALockedSurfaceStaysUsableUntilUnlocked) {
  HBITMAP h = EngCreateBitmap({3, 3}, 0, BMF_32BPP, 0, nullptr);
  SURFOBJ* obj = EngLockSurface(h);
  ASSERT_TRUE(EngDeleteSurface(h));
  EXPECT_EQ(EngLockSurface(h), nullptr);
  std::memset(obj->pvBits, 0xFF, obj->cjBits);  // still ours until the unlock
  EngUnlockSurface(obj);
  SetLastError(0);
  EngUnlockSurface(obj);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(EngCreatePalette, AcceptsKnownModesOnly) {
  ULONG colors[2] = {0, 0xFFFFFF};
  HPALETTE rgb = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  ASSERT_NE(rgb, nullptr);
  ASSERT_NE(indexed, nullptr);
  EXPECT_TRUE(EngDeletePalette(rgb));
  EXPECT_TRUE(EngDeletePalette(indexed));
  // A palette that was already deleted counts as unknown.
  EXPECT_FALSE(EngDeletePalette(rgb));
  EXPECT_EQ(EngCreatePalette(0x40, 0, nullptr, 0, 0, 0), nullptr);
  // An indexed palette needs its colour table, so a null table is refused; the last error is
  // checked after this call only.
  EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 2, nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(EngLoadModule, MapsAnExistingFileAndReportsAMissingOne) {
  testing_support::TempHome home;
  const std::string file = home.path() + "/driver.so";
  // A file holding only the word "module" loads, so this call does not need a valid library.
  std::ofstream(file) << "module";
  std::u16string wide(file.begin(), file.end());
  HANDLE module = EngLoadModule(wide.data());
  ASSERT_NE(module, nullptr);
  EngFreeModule(module);

  std::u16string missing = wide + u".gone";
  EXPECT_EQ(EngLoadModule(missing.data()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// Every pixel of every line, whatever the width, and nothing past a line's
// end (the stride holds more).
TEST(SurfaceCanvas, SwapRedBlueTradesTheBytesOfEveryPixel) {
  // Widths 1 to 11 cover lines with only the word-by-word remainder, with whole four-pixel steps,
  // and with both.
  for (int width = 1; width <= 11; ++width) {
    platform::gdi::CairoSurfacePtr image(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width + 3, 2));
    const int stride = cairo_image_surface_get_stride(image.get());
    std::uint8_t* data = cairo_image_surface_get_data(image.get());
    // Multiplying by 7 gives neighbouring bytes different values, so a swap or a stray write is
    // visible.
    for (int i = 0; i < 2 * stride; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const std::vector<std::uint8_t> before(data, data + 2 * stride);
    platform::gdi::CairoSurfacePtr lines(
        cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, 2, stride));
    platform::gdi::SwapRedBlue(lines.get());
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < width + 3; ++x) {
        const std::uint8_t* was = before.data() + y * stride + 4 * x;
        const std::uint8_t* now = data + y * stride + 4 * x;
        const bool swapped = x < width;
        // Inside the width, bytes 0 and 2 must have traded. Bytes 1 and 3, and every spare pixel,
        // must keep their values.
        EXPECT_EQ(now[0], swapped ? was[2] : was[0]) << width << " wide, pixel " << x;
        EXPECT_EQ(now[1], was[1]) << width << " wide, pixel " << x;
        EXPECT_EQ(now[2], swapped ? was[0] : was[2]) << width << " wide, pixel " << x;
        EXPECT_EQ(now[3], was[3]) << width << " wide, pixel " << x;
      }
    }
  }
}

TEST(SurfaceCanvas, DrawsTheTopLeftIntoTheFirstScanLineRedLowest) {
  // Flags 0 give a bottom-up bitmap and BMF_TOPDOWN a top-down one; both must end up with the same
  // lines.
  for (FLONG flags : {FLONG{0}, BMF_TOPDOWN}) {
    Bitmap bm(6, 4, flags);
    bm.FillWhite();
    {
      platform::gdi::SurfaceCanvas canvas(*bm.obj);
      ASSERT_TRUE(canvas.ok());
      // Red covers pixels 0 and 1 of the top line; pixel 2 lies outside the rectangle.
      canvas.FillRect({0, 0, 2, 1}, Rgb{255, 0, 0});
      canvas.FillRect({5, 3, 6, 4}, Rgb{0, 0, 255});
    }
    const std::uint8_t* top = bm.Line(0);
    EXPECT_EQ(top[0], 255) << flags;
    EXPECT_EQ(top[1], 0);
    EXPECT_EQ(top[2], 0);
    EXPECT_EQ(top[4], 255);
    EXPECT_EQ(top[8], 255);  // third pixel stays white
    EXPECT_EQ(top[9], 255);
    const std::uint8_t* bottom = bm.Line(3);
    EXPECT_EQ(bottom[0], 255);
    // Pixel 5 starts at byte 20, so its blue lands in byte 22 and its lowest byte is 0.
    EXPECT_EQ(bottom[20], 0);
    EXPECT_EQ(bottom[22], 255);  // blue in the third byte
  }
}

// The default text drawing, on a white surface through a registered font.
class EngTextOutTest : public ::testing::Test {
 protected:
  // The STROBJ points into text, so the string has to outlive it. The background rectangle spans
  // the area the text is drawn in.
  STROBJ Chars(std::u16string& text) {
    STROBJ s{};
    s.cGlyphs = static_cast<ULONG>(text.size());
    s.pwszOrg = text.data();
    s.rclBkGround = {10, 10, 300, 70};
    return s;
  }
  platform::gdi::TextContext context_;
  POINTL origin_{10, 60};
};

TEST_F(EngTextOutTest, DrawsTheSameImageOnBottomUpAndTopDownSurfaces) {
  std::u16string text = u"Hello";
  std::vector<std::uint8_t> images[2];
  int i = 0;
  for (FLONG flags : {FLONG{0}, BMF_TOPDOWN}) {
    Bitmap bm(320, 80, flags);
    bm.FillWhite();
    STROBJ str = Chars(text);
    ASSERT_TRUE(EngTextOut(bm.obj, &str, context_.font_object(), nullptr, nullptr, nullptr, nullptr,
                           nullptr, &origin_, 0));
    EXPECT_GT(bm.DarkPixels({10, 20, 160, 61}), 200);
    EXPECT_EQ(bm.DarkPixels({0, 61, 320, 80}), 0);  // nothing below the baseline
    images[i++] = bm.Image();
  }
  // Rasterising through the flipped transform may round edges differently;
  // an upside-down or shifted text would differ by whole pixels.
  ASSERT_EQ(images[0].size(), images[1].size());
  // The largest difference of any byte between the two layouts. Antialiased edges stay within 8,
  // while misplaced text would differ by up to 255.
  int worst = 0;
  for (std::size_t k = 0; k < images[0].size(); ++k)
    worst = std::max(worst, std::abs(images[0][k] - images[1][k]));
  EXPECT_LE(worst, 8);
}

TEST_F(EngTextOutTest, GlyphIndicesDrawTheSameTextAndFillTheOpaqueRectangle) {
  const platform::gdi::TextFont font;
  // Turns the three characters into the font's glyph indices, which the STROBJ then carries.
  std::vector<WCHAR> glyphs = platform::gdi::ShapeGlyphIndices(font, "~1A");
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[0], 97);  // DejaVu keeps the classic order: character − 29
  EXPECT_EQ(glyphs[1], '1' - 29);

  Bitmap bm(320, 80);
  bm.FillWhite();
  STROBJ str{};
  str.cGlyphs = 3;
  str.flAccel = SO_GLYPHINDEX_TEXTOUT;
  str.pwszOrg = glyphs.data();
  RECTL opaque{200, 0, 320, 10};
  BRUSHOBJ back{platform::gdi::PackRgb({0, 0, 255}), nullptr, 0};
  ASSERT_TRUE(EngTextOut(bm.obj, &str, context_.font_object(), nullptr, nullptr, &opaque, nullptr,
                         &back, &origin_, 0));
  EXPECT_GT(bm.DarkPixels({10, 20, 160, 61}), 100);
  EXPECT_EQ(bm.Line(5)[4 * 250 + 2], 255);
  EXPECT_EQ(bm.Line(5)[4 * 250 + 0], 0);
}

TEST_F(EngTextOutTest, RefusesUnknownSurfacesAndFonts) {
  Bitmap bm(20, 20);
  std::u16string text = u"x";
  STROBJ str = Chars(text);
  // The copy has the same fields but a different address, so the engine does not know it; a zeroed
  // FONTOBJ is likewise unknown.
  SURFOBJ stray = *bm.obj;
  FONTOBJ stray_font{};
  SetLastError(0);
  EXPECT_FALSE(EngTextOut(&stray, &str, context_.font_object(), nullptr, nullptr, nullptr, nullptr,
                          nullptr, &origin_, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  SetLastError(0);
  EXPECT_FALSE(EngTextOut(bm.obj, &str, &stray_font, nullptr, nullptr, nullptr, nullptr, nullptr,
                          &origin_, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(EngLastError, IsTheThreadsLastError) {
  // Both setters write the one per-thread slot, so each getter sees the other setter's value.
  EngSetLastError(ERROR_WRITE_FAULT);
  EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
  SetLastError(ERROR_BUSY);
  EXPECT_EQ(EngGetLastError(), ERROR_BUSY);
}

}  // namespace
