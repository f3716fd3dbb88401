/*
 * Maps a 32-bit page surface onto the print-panel streams of one card side. OrderFor chooses how
 * lines and pixels are walked, and PageReversed and JobNeedsGather decide from the settings
 * whether the order is reversed and must be gathered. ConvertPage starts one LineRenderer per
 * print panel, masks each fetched line to the print area and pushes rendered records through the
 * side's mergers into its streams, counting lines in lineIndex.
 */
#include "render/core/page_converter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "render/areas/print_mask.h"
#include "render/raster/line_renderer.h"

namespace render {

using namespace devmode;

// Pixels are 4 bytes, and line length is capped at kMaxLinePixels. Example: a reversed portrait
// 3×2 surface with delta 12 gives base 12 + 8 = 20, the bottom row's last pixel, with steps -12
// and -4. An empty surface keeps zero steps.
LineOrder OrderFor(const SurfaceView& v, bool landscape, bool reversed) {
  LineOrder o;
  const std::ptrdiff_t px = 4, row = v.delta;
  o.lines = landscape ? v.width : v.height;
  o.length = std::min<std::int32_t>(landscape ? v.height : v.width, kMaxLinePixels);
  if (v.width <= 0 || v.height <= 0) return o;
  if (!landscape && !reversed) {
    o = {o.lines, o.length, 0, row, px};
  } else if (!landscape) {
    // Non-reversed landscape starts bottom-left: each line is a column (+4 per line), read upwards
    // (-row per pixel).
    o = {o.lines, o.length, (v.height - 1) * row + (v.width - 1) * px, -row, -px};
  } else if (!reversed) {
    o = {o.lines, o.length, (v.height - 1) * row, px, -row};
  } else {
    o = {o.lines, o.length, (v.width - 1) * px, -px, row};
  }
  return o;
}

// Front rotation needs its bit in both caps and job. Models with back rotation use the job's back
// bit for back pages and back-only jobs.
bool PageReversed(const SettingsRecord& s, bool backPage) {
  const std::uint32_t caps = s.U32(off::kModelCaps), job = s.U32(off::kJobOptions);
  bool rotate = caps & job & bits::kFrontRotation;
  if ((caps & bits::kBackRotation) && (backPage || BackSideOnly(s))) {
    rotate = job & bits::kBackRotation;
  }
  // The back of a two-sided card is fed the other way round.
  return Landscape(s) ? rotate : rotate != backPage;
}

// Every landscape or reversed order steps pixels by something other than +4, so it needs the
// gather buffer.
bool JobNeedsGather(const SettingsRecord& s) {
  if (Landscape(s)) return true;
  if (PageReversed(s, false)) return true;
  return TwoSided(s) && PageReversed(s, true);
}

bool ConvertPage(const SurfaceView& surface, PageWork& w) {
  const SettingsRecord& s = *w.settings;
  const LineOrder order = OrderFor(surface, Landscape(s), PageReversed(s, w.backPage));
  if (order.lines <= 0 || order.length <= 0 || !surface.scan0)
    return platform::Fail(ERROR_INVALID_DATA);
  // The gather buffer is required only when pixels are not 4 bytes apart.
  if (!order.contiguous() && w.gather.size() < kLineGatherSize)
    return platform::Fail(ERROR_INVALID_DATA);
  // Reached only after the checks above, so an encode-only page still fails on a bad surface. It
  // writes nothing and leaves lineIndex as it was.
  if (EncodeOnly(s)) return true;  // nothing is printed

  const int panels = PanelCount(s, kPrintPanels, w.backPage ? Side::Back : Side::Front);
  if (panels <= 0 || w.mergers.size() < static_cast<std::size_t>(panels) ||
      w.streams.size() < static_cast<std::size_t>(panels)) {
    return platform::Fail(ERROR_INVALID_DATA);
  }
  const bool dye_sub = RibbonOf(s)->dyeSub;
  std::array<LineRenderer, kMaxPanels> renderers;
  for (int p = 0; p < panels; ++p) {
    RasterPage page;
    page.ribbonType = s.I32(off::kRibbonType);
    page.errorDiffusion = s.U32(off::kResinDither) == 1;
    page.leftDot = w.leftDot;
    page.ditherTables = w.ditherTables;
    page.ditherHasDyeSub = w.ditherHasDyeSub;
    // Panel p gets history row p when the pool holds it. The dye-sub scratch is the row after the
    // panels' rows, e.g. row 3 for three panels.
    if (w.historyRows.size() >= (p + 1) * kHistoryRowSize) {
      page.history = w.historyRows.subspan(p * kHistoryRowSize, kHistoryRowSize);
    }
    if (dye_sub && w.historyRows.size() >= (panels + 1) * kHistoryRowSize) {
      page.historyScratch = w.historyRows.subspan(panels * kHistoryRowSize, kHistoryRowSize);
    }
    // All panels share the same two error rows.
    if (w.errorRows.size() >= 2 * kErrorRowSize) {
      page.errorRowA = w.errorRows.first(kErrorRowSize);
      page.errorRowB = w.errorRows.subspan(kErrorRowSize, kErrorRowSize);
    }
    if (!renderers[p].Start(page)) return platform::Fail(ERROR_INVALID_DATA);
  }

  // Print areas belong to the side the page prints on.
  const bool back_areas = w.backPage || BackSideOnly(s);
  const AreaMode mode = AreaModeFor(s.U32(off::kAreaOptions), back_areas, AreaUse::Print);
  AreaRects rects;
  ReadAreaRects(std::span(s.At(back_areas ? off::kOverlayAreasBack : off::kOverlayAreasFront), 80),
                rects);
  const Geometry& g = *w.geometry;

  // Line i, gathered into buffer when the order is not contiguous, masked.
  auto fetch = [&](std::int32_t i, std::uint8_t* buffer) {
    std::uint8_t* first = surface.scan0 + order.base + i * order.lineStep;
    if (!order.contiguous()) {
      for (std::int32_t j = 0; j < order.length; ++j)
        std::memcpy(buffer + 4 * j, first + j * order.pixelStep, 4);
      first = buffer;
    }
    std::span<std::uint32_t> pixels(reinterpret_cast<std::uint32_t*>(first), order.length);
    MaskPrintLine(pixels, mode, rects, g.formAreaDots[0], i + g.formAreaDots[1]);
    return pixels;
  };
  // A single panel takes its lines in groups, so error diffusion can decide
  // several lines' dots together. Panels share the error rows line by line,
  // so with more than one the lines go one at a time; so do lines that
  // overlap in the surface, as masking one would change another.
  const bool apart = !order.contiguous() ||
                     std::abs(order.lineStep) >= 4 * static_cast<std::ptrdiff_t>(order.length);
  const int group = panels == 1 && apart ? kLinesAtOnce : 1;
  // The first line of a group uses w.gather; the others use these buffers.
  std::array<std::array<std::uint32_t, kMaxLinePixels>, kLinesAtOnce - 1> gathers;
  std::array<std::span<const std::uint32_t>, kLinesAtOnce> lines;
  std::array<std::array<std::uint8_t, kRecordSize>, kLinesAtOnce> held;
  for (std::int32_t i = 0; i < order.lines;) {
    // A single remaining line takes the one-line path below.
    if (group > 1 && i + 1 < order.lines) {
      const int count = std::min<std::int32_t>(group, order.lines - i);
      for (int k = 0; k < count; ++k) {
        auto* buffer =
            k == 0 ? w.gather.data() : reinterpret_cast<std::uint8_t*>(gathers[k - 1].data());
        lines[k] = fetch(i + k, buffer);
      }
      renderers[0].RenderLines(std::span(lines).first(count), i, std::span(held).first(count));
      for (int k = 0; k < count; ++k) {
        // Each held record goes into the merger's current record before Push, in line order.
        std::memcpy(w.mergers[0].Current().data(), held[k].data(), kRecordSize);
        if (!w.mergers[0].Push(w.streams[0])) return platform::Fail(ERROR_OUTOFMEMORY);
        // Updated per pushed line, so after a failure it tells how many lines reached the streams.
        w.lineIndex = ++i;
      }
      continue;
    }
    const std::span<std::uint32_t> pixels = fetch(i, w.gather.data());
    for (int p = 0; p < panels; ++p) {
      // Every panel renders the same masked pixels into its own merger and stream.
      renderers[p].Render(pixels, i, w.mergers[p].Current());
      if (!w.mergers[p].Push(w.streams[p])) return platform::Fail(ERROR_OUTOFMEMORY);
    }
    w.lineIndex = ++i;
  }
  return true;
}

}  // namespace render
