// Fixed tables of line rendering and the builders of the per-surface table
// elements (dither tables, luminance tables).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace render {

inline constexpr std::size_t kDitherTablesSize = 4352;  // 16 dye-sub tables + matrix
inline constexpr std::size_t kDyeSubTablesSize = 4096;
inline constexpr std::size_t kLuminanceTablesSize = 1536;  // 3 x 256 x u16

// The tables keep their rows.
// clang-format off
// Resin threshold matrix: row = lineIndex mod 16, column = head position mod 16.
inline constexpr std::array<std::uint8_t, 256> kThresholdMatrix = {
    1,   17,  129, 145, 5,   21,  133, 149, 3,   19,  131, 147, 7,   23,  135, 151,
    33,  49,  161, 177, 37,  53,  165, 181, 35,  51,  163, 179, 39,  55,  167, 183,
    65,  81,  193, 209, 69,  85,  197, 213, 67,  83,  195, 211, 71,  87,  199, 215,
    97,  113, 225, 241, 101, 117, 229, 245, 99,  115, 227, 243, 103, 119, 231, 247,
    137, 153, 9,   25,  141, 157, 13,  29,  139, 155, 11,  27,  143, 159, 15,  31,
    169, 185, 41,  57,  173, 189, 45,  61,  171, 187, 43,  59,  175, 191, 47,  63,
    201, 217, 73,  89,  205, 221, 77,  93,  203, 219, 75,  91,  207, 223, 79,  95,
    233, 249, 105, 121, 237, 253, 109, 125, 235, 251, 107, 123, 239, 255, 111, 127,
    4,   20,  132, 148, 8,   24,  136, 152, 2,   18,  130, 146, 6,   22,  134, 150,
    36,  52,  164, 180, 40,  56,  168, 184, 34,  50,  162, 178, 38,  54,  166, 182,
    68,  84,  196, 212, 72,  88,  200, 216, 66,  82,  194, 210, 70,  86,  198, 214,
    100, 116, 228, 244, 104, 120, 232, 248, 98,  114, 226, 242, 102, 118, 230, 246,
    140, 156, 12,  28,  144, 160, 16,  32,  138, 154, 10,  26,  142, 158, 14,  30,
    172, 188, 44,  60,  176, 192, 48,  64,  170, 186, 42,  58,  174, 190, 46,  62,
    204, 220, 76,  92,  208, 224, 80,  96,  202, 218, 74,  90,  206, 222, 78,  94,
    236, 252, 108, 124, 240, 255, 112, 128, 234, 250, 106, 122, 238, 254, 110, 126,
};

// Thermal history weights, indexed by a history byte 0..31.
inline constexpr std::array<std::uint8_t, 32> kWeightCentre = {
    0, 1, 2, 3, 3, 4, 5, 6, 4, 5, 6, 7, 7, 8, 9, 10, 5, 6, 7, 8, 8, 9, 10, 11, 9, 10, 11, 12, 12, 13, 14, 15};
inline constexpr std::array<std::uint8_t, 32> kWeightLeft = kWeightCentre;
inline constexpr std::array<std::uint8_t, 32> kWeightRight = {
    0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6, 7, 7, 7, 7, 8, 8, 9, 9, 10, 10};

// Dot levels. Tables read with the blended sum have 32 entries (sum 0..31),
// tables read with the weighted sum 46 (sum 0..45).
inline constexpr std::array<std::uint8_t, 46> kLevelsMatrix0 = {
    15, 15, 15, 15, 14, 14, 14, 14, 13, 13, 13, 13, 12, 12, 12, 12, 11, 11, 11, 11, 10, 10, 10,
    10, 9,  9,  9,  9,  8,  8,  8,  8,  7,  7,  7,  7,  7,  7,  6,  6,  6,  6,  6,  6,  5,  5};
inline constexpr std::array<std::uint8_t, 32> kLevelsMatrix1 = {
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 14, 14, 14, 14,
    13, 13, 13, 12, 12, 12, 12, 12, 11, 11, 11, 11, 11, 11, 11, 11};
inline constexpr std::array<std::uint8_t, 46> kLevelsMatrix2 = {
    15, 15, 15, 15, 15, 15, 15, 15, 14, 14, 14, 14, 14, 14, 13, 13, 13, 13, 13, 13, 12, 12, 12,
    12, 11, 11, 11, 11, 11, 11, 11, 11, 10, 10, 10, 10, 9,  9,  9,  9,  9,  9,  9,  9,  9,  9};
inline constexpr std::array<std::uint8_t, 46> kLevelsMatrix3 = {
    15, 15, 15, 14, 14, 14, 14, 13, 13, 13, 13, 13, 12, 12, 12, 12, 12, 12, 11, 11, 11, 11, 11,
    11, 11, 10, 10, 10, 10, 10, 10, 9,  9,  9,  9,  9,  9,  9,  9,  9,  8,  8,  8,  8,  8,  8};
inline constexpr std::array<std::uint8_t, 32> kLevelsDiffusion0 = {
    15, 15, 15, 15, 15, 14, 14, 14, 13, 13, 12, 12, 11, 11, 10, 10,
    9,  8,  8,  7,  7,  7,  7,  7,  7,  7,  7,  7,  7,  6,  6,  6};
inline constexpr std::array<std::uint8_t, 32> kLevelsDiffusion1 = {
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 14, 14, 14, 14,
    13, 13, 13, 13, 12, 12, 12, 12, 11, 11, 11, 11, 11, 11, 11, 11};
inline constexpr std::array<std::uint8_t, 32> kLevelsDiffusion2 = {
    15, 15, 15, 14, 14, 14, 13, 13, 13, 12, 12, 12, 11, 11, 11, 10,
    10, 10, 9,  9,  9,  8,  8,  8,  8,  7,  7,  7,  7,  7,  7,  7};
inline constexpr std::array<std::uint8_t, 46> kLevelsDiffusion3 = {
    15, 15, 15, 15, 15, 15, 15, 15, 14, 14, 14, 14, 14, 14, 14, 14, 13, 13, 13, 13, 12, 12, 12,
    12, 12, 12, 11, 11, 11, 11, 11, 11, 11, 10, 10, 10, 10, 10, 10, 9,  9,  9,  9,  9,  9,  9};
// clang-format on

// Thresholds of the 4 x 4 ordered dither of the dye-sub ribbon, one per table.
inline constexpr std::array<std::uint8_t, 16> kBayer = {1, 13, 4, 16, 9,  5, 12, 8,
                                                        3, 15, 2, 14, 11, 7, 10, 6};

// Level of value v (0..255) in dye-sub table k (0..15).
constexpr std::uint8_t DyeSubLevel(int k, int v) {
  if (v >= 240) return 15;
  return static_cast<std::uint8_t>(v / 16 + ((v % 16) >= kBayer[k] ? 1 : 0));
}

// Fills the dither-table element: with dye-sub panels the 16 dye-sub tables
// (4096 bytes) and then the threshold matrix; without, the matrix first.
// Returns false when the element is smaller than kDitherTablesSize.
bool BuildDitherTables(std::span<std::uint8_t> element, bool hasDyeSub);

// Offset of the threshold matrix inside a built dither-table element.
constexpr std::size_t MatrixOffset(bool hasDyeSub) { return hasDyeSub ? kDyeSubTablesSize : 0; }

// Fills the luminance element with the three weight tables 77*i, 151*i and
// 28*i as 16-bit values in host order (red table first). Returns false when
// the element is smaller than kLuminanceTablesSize.
bool BuildLuminanceTables(std::span<std::uint8_t> element);

// Ink of a 32-bit pixel (red in the lowest byte, highest byte ignored):
// 255 - luminance. 0 is white, 255 black.
constexpr int Ink(std::uint32_t pixel) {
  const std::uint32_t r = pixel & 0xFF, g = (pixel >> 8) & 0xFF, b = (pixel >> 16) & 0xFF;
  return 255 - static_cast<int>((77 * r + 151 * g + 28 * b) >> 8);
}

}  // namespace render
