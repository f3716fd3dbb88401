// The buffers of one resin print panel's page, wired into a PageWork, for
// tests that drive the page conversion without a device.
#pragma once

#include <vector>

#include "render/core/page_converter.h"
#include "render/raster/line_renderer.h"
#include "render/raster/tables.h"

namespace render::testing {

struct CorePage {
  CorePage(const SettingsRecord& s, const Geometry& g, int leftDot) {
    BuildDitherTables(dither, false);
    merger.Start(Record(scratch.data(), kRecordSize),
                 Record(scratch.data() + kRecordSize, kRecordSize), true);
    work.settings = &s;
    work.geometry = &g;
    work.leftDot = leftDot;
    work.gather = gather;
    work.ditherTables = dither;
    work.errorRows = errors;
    work.historyRows = history;
    work.mergers = std::span(&merger, 1);
    work.streams = std::span(&stream, 1);
  }
  CorePage(const CorePage&) = delete;
  CorePage& operator=(const CorePage&) = delete;

  // Converts the surface and flushes the panel.
  bool Convert(const SurfaceView& view) { return ConvertPage(view, work) && merger.Flush(stream); }

  std::vector<std::uint8_t> dither = std::vector<std::uint8_t>(kDitherTablesSize);
  std::vector<std::uint8_t> history = std::vector<std::uint8_t>(kHistoryRowSize);
  std::vector<std::uint8_t> errors = std::vector<std::uint8_t>(2 * kErrorRowSize);
  std::vector<std::uint8_t> gather = std::vector<std::uint8_t>(kLineGatherSize);
  std::vector<std::uint8_t> scratch = std::vector<std::uint8_t>(2 * kRecordSize);
  RecordMerger merger;
  PanelStream stream;
  PageWork work;
};

}  // namespace render::testing
