// Small helpers shared by the model's tests.
#pragma once

#include <png.h>

#include <string>
#include <vector>

#include "sim/printer.h"
#include "sim/tests/stream_builder.h"

namespace sim::testing {

inline void Feed(Printer& p, const Bytes& bytes) { p.Receive(bytes); }

inline std::string Ask(Printer& p, const std::string& query) {
  p.Receive(Cmd(query));
  auto out = p.TakeOutput();
  return {out.begin(), out.end()};
}

// The n-th comma-ended field after the prefix of an answer.
inline std::string Field(const std::string& answer, int n) {
  std::size_t at = answer.find(':') + 1;
  for (int i = 0; i < n; ++i) at = answer.find(',', at) + 1;
  return answer.substr(at, answer.find(',', at) - at);
}

// A PNG read back as grey (1 channel) or RGB (3 channels).
struct Gray {
  int width = 0, height = 0, channels = 1;
  std::vector<std::uint8_t> pixels;
  int At(int x, int y, int c = 0) const {
    return pixels[(static_cast<std::size_t>(y) * width + x) * channels + c];
  }
};

inline bool ReadGray(const std::string& path, Gray& out, bool rgb = false) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = rgb ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  out.channels = rgb ? 3 : 1;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
}

// An "L" in the upper left of the imageable area: a tall bar and a foot.
// Any turn or mirror moves part of it elsewhere.
inline int EllLevel(int x, int y) {
  const bool bar = x >= 20 && x < 60 && y >= 30 && y < 300;
  const bool foot = x >= 20 && x < 200 && y >= 260 && y < 300;
  return bar || foot ? 15 : 0;
}

// The "L" as seen on a card side: card pixels are area pixels + 2 (the
// area's bottom margin is one row smaller than its top one).
inline void ExpectUprightEll(const std::string& png, const std::string& side) {
  Gray g;
  ASSERT_TRUE(ReadGray(png, g)) << side;
  EXPECT_LT(g.At(2 + 40, 2 + 100), 128) << side << " bar";
  EXPECT_LT(g.At(2 + 150, 2 + 280), 128) << side << " foot";
  EXPECT_EQ(g.At(2 + 150, 2 + 100), 255) << side << " inside the L";
  EXPECT_EQ(g.At(637 - 42, 1013 - 102), 255) << side << " turned";
  EXPECT_EQ(g.At(637 - 42, 2 + 100), 255) << side << " mirrored";
}

}  // namespace sim::testing
