#include "render/raster/line_renderer.h"

#include <algorithm>
#include <cstring>

#include "render/raster/tables.h"

namespace render {
namespace {

constexpr int kErrorEntries = static_cast<int>(kErrorRowSize / 2);
constexpr int kDyeSubWindow = 7;  // history smoothing reaches 7 bytes each side

// Thermal history weights of the resin ribbons: 1 and 4 blend the neighbours,
// the others add weighted neighbours.
bool Blended(int ribbon) { return ribbon == 1 || ribbon == 4; }

const std::uint8_t* MatrixLevels(int ribbon) {
  switch (ribbon) {
    case 0: return kLevelsMatrix0.data();
    case 2: return kLevelsMatrix2.data();
    case 3: return kLevelsMatrix3.data();
    default: return kLevelsMatrix1.data();
  }
}

const std::uint8_t* DiffusionLevels(int ribbon) {
  switch (ribbon) {
    case 0: return kLevelsDiffusion0.data();
    case 2: return kLevelsDiffusion2.data();
    case 3: return kLevelsDiffusion3.data();
    default: return kLevelsDiffusion1.data();
  }
}

// Sum of a dot's history and its neighbours'. h points at the dot's byte;
// reads are masked to 0..31 so a row left dirty cannot index past a table.
inline int BlendedSum(const std::uint8_t* h, bool nextHot) {
  const int centre = h[0] & 31, left = h[-1] & 31, right = h[1] & 31;
  return (centre + ((right / 2 + left + (nextHot ? 16 : 0)) / 2)) / 2;
}
inline int WeightedSum(const std::uint8_t* h) {
  return kWeightLeft[h[-1] & 31] + kWeightCentre[h[0] & 31] + kWeightRight[h[1] & 31];
}

inline int Seed(int lineIndex) { return lineIndex < 8 ? 2 * lineIndex : 16; }

// Ink of every pixel, computed only where a pixel differs from the one
// before it.
inline void InkRow(std::span<const std::uint32_t> pixels, int n, std::uint8_t* ink) {
  std::uint32_t last = pixels[0];
  int value = Ink(last);
  for (int i = 0; i < n; ++i) {
    if (pixels[i] != last) {
      last = pixels[i];
      value = Ink(last);
    }
    ink[i] = static_cast<std::uint8_t>(value);
  }
  ink[n] = 0;  // the pixel after the last counts as white
}

}  // namespace

int LeftDot(int formAreaLeftDots, int cardWidthDots, int horizontalOffset) {
  const int dot = formAreaLeftDots - cardWidthDots + horizontalOffset + kMaxLinePixels + 79;
  return std::clamp(dot, 0, kMaxLinePixels);
}

bool LineRenderer::Start(const RasterPage& page) {
  ready_ = false;
  if (page.ribbonType < 0 || page.ribbonType > 5) return false;
  if (page.leftDot < 0 || page.leftDot > kMaxLinePixels) return false;
  if (page.history.size() < kHistoryRowSize) return false;
  if (page.ditherTables.size() < kDitherTablesSize) return false;
  const bool dyeSub = page.ribbonType == 5;
  if (dyeSub && (!page.ditherHasDyeSub || page.historyScratch.size() < kHistoryRowSize)) return false;
  if (!dyeSub && page.errorDiffusion &&
      (page.errorRowA.size() < kErrorRowSize || page.errorRowB.size() < kErrorRowSize)) {
    return false;
  }
  page_ = page;
  matrix_ = page.ditherTables.data() + MatrixOffset(page.ditherHasDyeSub);
  ready_ = true;
  return true;
}

void LineRenderer::Render(std::span<const std::uint32_t> pixels, int lineIndex, Record record) {
  record[0] = kRecordTag;
  record[1] = 0;
  std::uint8_t* data = record.data() + 2;
  std::memset(data, 0, kRecordDataSize);
  const int n = static_cast<int>(std::min<std::size_t>(pixels.size(), kMaxLinePixels));
  if (!ready_ || n == 0 || lineIndex < 0) return;

  std::uint8_t levels[kMaxLinePixels];
  if (page_.ribbonType == 5) {
    RenderDyeSub(pixels.first(n), lineIndex, levels);
  } else if (page_.errorDiffusion) {
    RenderDiffusion(pixels.first(n), lineIndex, levels);
  } else {
    RenderMatrix(pixels.first(n), lineIndex, levels);
  }

  // Dots below 384 fill whole bytes, dots from 384 on the high halves.
  const int left = page_.leftDot;
  const int lowEnd = std::clamp(static_cast<int>(kRecordDataSize) - left, 0, n);
  const int highEnd = std::clamp(kHeadDots - left, 0, n);
  for (int i = 0; i < lowEnd; ++i) data[left + i] = levels[i];
  for (int i = lowEnd; i < highEnd; ++i) {
    std::uint8_t& byte = data[left + i - static_cast<int>(kRecordDataSize)];
    byte = static_cast<std::uint8_t>(byte | (levels[i] << 4));
  }
}

void LineRenderer::RenderMatrix(std::span<const std::uint32_t> pixels, int lineIndex,
                                std::uint8_t* levels) {
  const int n = static_cast<int>(pixels.size());
  std::uint8_t ink[kMaxLinePixels + 1];
  InkRow(pixels, n, ink);
  const std::uint8_t* row = matrix_ + 16 * (lineIndex & 15);
  const std::uint8_t* table = MatrixLevels(page_.ribbonType);
  const bool blended = Blended(page_.ribbonType);
  const int seed = Seed(lineIndex);
  std::uint8_t* h = page_.history.data() + 1;
  int x = page_.leftDot;
  for (int i = 0; i < n; ++i, ++x) {
    const int t = row[x & 15];
    const int tNext = row[(x + 1) & 15];
    if (ink[i] < t) {
      const int sum = blended ? BlendedSum(h + i, ink[i] >= tNext) : WeightedSum(h + i);
      levels[i] = sum < 15 ? 1 : 0;
      h[i] = static_cast<std::uint8_t>((h[i] & 31) / 2);
    } else {
      const int sum = blended ? BlendedSum(h + i, ink[i + 1] >= tNext)
                              : WeightedSum(h + i) + (ink[i + 1] != 0 ? 5 : 0);
      levels[i] = table[sum];
      h[i] = static_cast<std::uint8_t>(seed + (h[i] & 31) / 2);
    }
  }
}

void LineRenderer::RenderDiffusion(std::span<const std::uint32_t> pixels, int lineIndex,
                                   std::uint8_t* levels) {
  const int n = static_cast<int>(pixels.size());
  std::uint8_t ink[kMaxLinePixels + 1];
  InkRow(pixels, n, ink);
  // Work on 16-bit copies of the rows; the rows keep 16-bit values between lines.
  std::int16_t rowA[kErrorEntries], rowB[kErrorEntries];
  std::memcpy(rowA, page_.errorRowA.data(), sizeof rowA);
  std::memcpy(rowB, page_.errorRowB.data(), sizeof rowB);
  std::int16_t* a = rowA + 2;
  std::int16_t* b = rowB + 2;
  auto add = [](std::int16_t& cell, int value) { cell = static_cast<std::int16_t>(cell + value); };

  const std::uint8_t* table = DiffusionLevels(page_.ribbonType);
  const bool blended = page_.ribbonType != 3;
  const int seed = Seed(lineIndex);
  std::uint8_t* h = page_.history.data() + 1;
  int dPrev = 0, dPrev2 = 0;
  for (int i = 0; i < n; ++i) {
    const int c = ink[i] + a[i] / 48;
    const bool dot = c > 127;
    const int d = dot ? c - 255 : c;
    a[i] = static_cast<std::int16_t>(7 * d + b[i]);
    b[i] = static_cast<std::int16_t>(3 * dPrev + dPrev2 + 5 * d);
    add(a[i + 1], 7 * d);
    add(a[i + 2], 5 * d);
    add(a[i - 1], 5 * d);
    add(a[i - 2], 3 * d);
    add(b[i - 2], d);
    add(b[i + 1], 5 * d);
    add(b[i + 2], 3 * d);
    add(b[i - 1], 3 * d);
    dPrev2 = dPrev;
    dPrev = d;

    const int inkNext = dot ? ink[i + 1] : ink[i];
    const bool nextDot = inkNext + a[i + 1] / 48 >= 128;
    if (!dot) {
      const int sum = blended ? BlendedSum(h + i, nextDot) : WeightedSum(h + i);
      levels[i] = sum < 10 ? 1 : 0;
      h[i] = static_cast<std::uint8_t>((h[i] & 31) / 2);
    } else {
      const int sum = blended ? BlendedSum(h + i, nextDot) : WeightedSum(h + i) + (nextDot ? 5 : 0);
      levels[i] = table[sum];
      h[i] = static_cast<std::uint8_t>(seed + (h[i] & 31) / 2);
    }
  }
  std::memcpy(page_.errorRowA.data(), rowA, sizeof rowA);
  std::memcpy(page_.errorRowB.data(), rowB, sizeof rowB);
}

void LineRenderer::RenderDyeSub(std::span<const std::uint32_t> pixels, int lineIndex,
                                std::uint8_t* levels) {
  const int n = static_cast<int>(pixels.size());
  std::uint8_t ink[kMaxLinePixels + 1];
  InkRow(pixels, n, ink);
  const std::uint8_t* tables = page_.ditherTables.data();
  const int column = lineIndex & 3;
  std::uint8_t* h = page_.history.data() + 1;
  int x = page_.leftDot;
  for (int i = 0; i < n; ++i, ++x) {
    const std::uint8_t* table = tables + 256 * (4 * (x & 3) + column);
    const int value = ink[i];
    if (value == 0) {
      levels[i] = table[0];
      if (h[i] != 0) --h[i];
      continue;
    }
    const int f = (h[i] + (h[i - 1] + h[i + 1]) / 2) / 4;
    const int v = value >= f ? value - f : value;
    h[i] = static_cast<std::uint8_t>(h[i] / 2 + value / 4);
    levels[i] = table[v];
  }

  // Smooth bytes 0..671 of the row over 15 neighbours, outside counting as 0.
  std::uint8_t* row = page_.history.data();
  std::uint8_t* copy = page_.historyScratch.data();
  std::memset(copy, 0, kDyeSubWindow);
  std::memcpy(copy + kDyeSubWindow, row, kMaxLinePixels);
  std::memset(copy + kDyeSubWindow + kMaxLinePixels, 0, kDyeSubWindow);
  int sum = 0;
  for (int j = 0; j < 2 * kDyeSubWindow; ++j) sum += copy[j];
  for (int j = 0; j < kMaxLinePixels; ++j) {
    sum += copy[j + 2 * kDyeSubWindow];
    row[j] = static_cast<std::uint8_t>(sum / 15);
    sum -= copy[j];
  }
}

}  // namespace render
