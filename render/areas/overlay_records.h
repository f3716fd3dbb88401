// Builds the overlay panel data of one side: one 386-byte record per run of
// lines with the same overlay pattern (at most 256 lines per record), level 8
// where the overlay is applied and 0 elsewhere.
#pragma once

#include <cstdint>

#include "render/areas/area_spans.h"
#include "render/raster/record.h"

namespace render {

inline constexpr std::uint8_t kOverlayLevel = 8;

struct OverlaySide {
  AreaMode mode = AreaMode::Full;  // AreaModeFor(..., AreaUse::Overlay)
  AreaRects rects{};               // the side's rectangles, from the imageable area's corner
  std::int32_t leftDot = 0;        // head position of the area's first dot
  std::int32_t width = 0;          // formAreaDots right - left
  std::int32_t lines = 0;          // formAreaDots bottom - top
};

// Writes the side's overlay records to sink, using scratch for the record
// being built. False when the sink refuses bytes. Areas are clipped to the
// imageable width and to the head; no lines writes nothing.
bool BuildOverlayRecords(const OverlaySide& side, Record scratch, ByteSink& sink);

}  // namespace render
