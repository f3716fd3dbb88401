// Pictures from PNG, JPEG and PDF files painted onto engine surfaces.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/gdi/image_source.h"
#include "platform/gdi/surface_canvas.h"
#include "platform/gdi/tests/test_bitmap.h"

namespace {

using platform::gdi::ImageSource;
using platform::gdi::testing::Bitmap;

const std::string kData = GDI_TESTDATA;

struct Expect {
  const char* file;
  int page;
  std::uint8_t left[3];  // red, green, blue well inside each half
  std::uint8_t right[3];
};

TEST(DrawImage, PicturesArriveScaledInSurfaceOrder) {
  const Expect cases[] = {
      {"red_blue.png", 0, {255, 0, 0}, {0, 0, 255}},
      {"red_blue.jpg", 0, {255, 0, 0}, {0, 0, 255}},
      {"red_blue_then_green.pdf", 0, {255, 0, 0}, {0, 0, 255}},
      {"red_blue_then_green.pdf", 1, {0, 255, 0}, {0, 255, 0}},
  };
  for (const Expect& c : cases) {
    std::string error;
    auto image = ImageSource::Open(kData + "/" + c.file, c.page, &error);
    ASSERT_TRUE(image) << c.file << ": " << error;
    Bitmap bm(80, 50);
    bm.FillWhite();
    {
      platform::gdi::SurfaceCanvas canvas(*bm.obj);
      auto picture = image->Render(64, 32);
      canvas.PaintPicture(picture.get(), {8, 10, 72, 42});
    }
    for (int ch = 0; ch < 3; ++ch) {
      EXPECT_NEAR(bm.Line(26)[4 * 20 + ch], c.left[ch], 24) << c.file << " page " << c.page;
      EXPECT_NEAR(bm.Line(26)[4 * 60 + ch], c.right[ch], 24) << c.file << " page " << c.page;
      EXPECT_EQ(bm.Line(5)[4 * 20 + ch], 255) << "above the rectangle stays white";
      EXPECT_EQ(bm.Line(26)[4 * 76 + ch], 255) << "right of the rectangle stays white";
    }
  }
}

// Drawing straight onto a surface, either way up, gives the pixels of
// painting the rendered picture there, byte for byte, and leaves every pixel
// outside the rectangle as it was: at the picture's own size and scaled,
// opaque and with transparency, of odd sizes, past the surface's edges.
TEST(DrawImage, DrawingOnTheSurfaceMatchesPaintingTheRenderedPicture) {
  const struct {
    const char* file;
    int page;
    RECTL rect;
  } cases[] = {
      {"red_blue_then_green.pdf", 0, {8, 10, 72, 42}},
      {"red_blue_then_green.pdf", 1, {-6, 20, 70, 61}},  // past two edges
      {"red_blue.jpg", 0, {3, 4, 67, 36}},
      {"red_blue.jpg", 0, {3, 4, 19, 12}},     // its own size
      {"red_blue.png", 0, {5, 7, 21, 15}},     // its own size
      {"red_blue.png", 0, {5, 6, 36, 40}},     // scaled, taller than it is
      {"red_blue_odd.png", 0, {1, 2, 14, 9}},  // its own size
      {"red_blue_odd.png", 0, {-3, 1, 60, 48}},
      {"red_blue_odd.png", 0, {70, 44, 83, 51}},  // its own size, past the corner
      {"red_blue_clear.png", 0, {4, 5, 21, 14}},  // its own size
      {"red_blue_clear.png", 0, {2, 3, 77, 41}},
      {"red_blue_clear.png", 0, {9, 8, 20, 13}},  // smaller than it is
  };
  for (const auto& c : cases) {
    for (const bool bottom_up : {false, true}) {
      const FLONG flags = bottom_up ? 0 : BMF_TOPDOWN;
      const std::string what = std::string(c.file) + " page " + std::to_string(c.page) + " at " +
                               std::to_string(c.rect.left) + "," + std::to_string(c.rect.top) +
                               (bottom_up ? " bottom-up" : "");
      std::string error;
      auto image = ImageSource::Open(kData + "/" + c.file, c.page, &error);
      ASSERT_TRUE(image) << c.file << ": " << error;
      Bitmap painted(80, 50, flags), drawn(80, 50, flags);
      painted.FillPattern();
      drawn.FillPattern();
      {
        platform::gdi::SurfaceCanvas canvas(*painted.obj);
        auto picture = image->Render(c.rect.right - c.rect.left, c.rect.bottom - c.rect.top);
        canvas.PaintPicture(picture.get(), c.rect);
      }
      ASSERT_TRUE(image->DrawOn(*drawn.obj, c.rect, &error)) << what << ": " << error;
      for (int y = 0; y < 50; ++y) {
        ASSERT_EQ(0, std::memcmp(painted.Line(y), drawn.Line(y), 80 * 4)) << what << " line " << y;
        for (int x = 0; x < 80; ++x) {
          if (x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom)
            continue;
          ASSERT_EQ(0, std::memcmp(drawn.Line(y) + 4 * x, Bitmap::PatternAt(x, y).data(), 4))
              << what << ": pixel " << x << "," << y << " outside the rectangle changed";
        }
      }
      // Drawing changes nothing a later rendering sees.
      Bitmap again(80, 50, flags);
      again.FillPattern();
      {
        platform::gdi::SurfaceCanvas canvas(*again.obj);
        auto picture = image->Render(c.rect.right - c.rect.left, c.rect.bottom - c.rect.top);
        canvas.PaintPicture(picture.get(), c.rect);
      }
      EXPECT_EQ(again.Image(), painted.Image()) << what << ": rendered after drawing";
    }
  }
}

// A transparent picture shows the page through it, in proportion: opaque
// red, half-clear blue over white, and clear columns that leave the page.
TEST(DrawImage, TransparentPicturesShowThePageThroughThem) {
  std::string error;
  auto image = ImageSource::Open(kData + "/red_blue_clear.png", 0, &error);
  ASSERT_TRUE(image) << error;
  for (const bool bottom_up : {false, true}) {
    Bitmap bm(30, 20, bottom_up ? 0 : BMF_TOPDOWN);
    bm.FillWhite();
    ASSERT_TRUE(image->DrawOn(*bm.obj, {5, 6, 22, 15}, &error)) << error;
    const std::uint8_t* line = bm.Line(10);
    const std::uint8_t red[3] = {255, 0, 0}, blue_on_white[3] = {127, 127, 255},
                       white[3] = {255, 255, 255};
    for (int ch = 0; ch < 3; ++ch) {
      EXPECT_EQ(line[4 * 6 + ch], red[ch]) << "channel " << ch;
      EXPECT_NEAR(line[4 * 15 + ch], blue_on_white[ch], 1) << "channel " << ch;
      EXPECT_EQ(line[4 * 20 + ch], white[ch]) << "channel " << ch;
    }
  }
}

TEST(DrawImage, UnreadableFilesAreReportedByName) {
  const struct {
    const char* file;
    int page;
    const char* says;
  } cases[] = {
      {"missing.png", 0, "cannot read"},
      {"not_an_image.txt", 0, "not a PNG, JPEG or PDF"},
      {"red_blue_then_green.pdf", 2, "has no page 3"},
      {"truncated.jpg", 0, "truncated.jpg: "},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ImageSource::Open(kData + "/" + c.file, c.page, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find(c.file), std::string::npos) << error;
  }
}

// A PNG whose header is whole opens (its pixels are decoded while the
// printer is prepared); the pixels that break off fail the drawing, which
// names the file, and leave the surface as it was.
TEST(DrawImage, APictureThatBreaksOffFailsWhenDrawn) {
  for (const char* file : {"truncated.png", "truncated_clear.png"}) {
    std::string error;
    auto image = ImageSource::Open(kData + "/" + file, 0, &error);
    ASSERT_TRUE(image) << file << ": " << error;
    Bitmap bm(30, 20);
    bm.FillPattern();
    const auto before = bm.Image();
    EXPECT_FALSE(image->DrawOn(*bm.obj, {2, 3, 15, 10}, &error)) << file;
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_EQ(bm.Image(), before) << file;
    EXPECT_NE(cairo_surface_status(image->Render(13, 7).get()), CAIRO_STATUS_SUCCESS) << file;
  }
}

// A program is given file names relative to where it was started; each kind
// of file opens from one.
TEST(DrawImage, RelativeNamesAreTakenFromTheWorkingDirectory) {
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(kData);
  for (const char* file : {"red_blue.png", "red_blue.jpg", "red_blue_then_green.pdf"}) {
    std::string error;
    EXPECT_TRUE(ImageSource::Open(file, 0, &error)) << error;
  }
  std::filesystem::current_path(was);
}

}  // namespace
