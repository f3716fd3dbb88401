// Turns a finished page surface into the panel streams of its side: the
// lines are taken in the order the side and rotation ask for, masked by the
// print area, rendered into line records and merged into the streams.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "render/core/card_forms.h"
#include "render/core/panel_stream.h"
#include "render/core/ribbon.h"
#include "render/raster/record_merger.h"

namespace render {

inline constexpr std::size_t kMaxPanels = 5;
inline constexpr std::size_t kLineGatherSize = 2688;  // 672 pixels x 4

// A 32-bit surface: scan0 is the top line, delta the signed stride in bytes.
struct SurfaceView {
  std::uint8_t* scan0 = nullptr;
  std::int32_t delta = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Where pixel j of line i lies: base + i * lineStep + j * pixelStep bytes
// from scan0.
struct LineOrder {
  std::int32_t lines = 0;
  std::int32_t length = 0;  // at most 672
  std::ptrdiff_t base = 0, lineStep = 0, pixelStep = 0;
  bool contiguous() const { return pixelStep == 4; }
};

// reversed: portrait pages bottom row first, right to left; landscape pages
// rightmost column first, top to bottom (else leftmost column, bottom to top).
LineOrder OrderFor(const SurfaceView& surface, bool landscape, bool reversed);

// Whether the page is taken in reversed order (rotation and side).
bool PageReversed(const SettingsRecord& s, bool backPage);
// Whether any page of the job must be gathered pixel by pixel.
bool JobNeedsGather(const SettingsRecord& s);

// The page's working buffers (pool elements) and the side's panel state.
struct PageWork {
  const SettingsRecord* settings = nullptr;
  const Geometry* geometry = nullptr;
  bool backPage = false;  // back page of a two-sided card
  int leftDot = 0;
  std::span<std::uint8_t> gather;  // kLineGatherSize, or empty
  std::span<const std::uint8_t> ditherTables;
  bool ditherHasDyeSub = false;
  std::span<std::uint8_t> errorRows;    // two rows, or empty
  std::span<std::uint8_t> historyRows;  // one per print panel, then the dye-sub scratch
  std::span<RecordMerger> mergers;      // one per print panel of the side, started
  std::span<PanelStream> streams;       // the side's print-panel streams
  std::int32_t lineIndex = 0;           // out: lines converted so far
};

// Converts every line of the surface. False with the last error set
// (ERROR_INVALID_DATA for an empty page or missing buffers,
// ERROR_OUTOFMEMORY when a stream cannot grow).
bool ConvertPage(const SurfaceView& surface, PageWork& work);

}  // namespace render
