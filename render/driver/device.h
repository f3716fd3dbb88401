// The device record: one per device context, created by DrvEnablePDEV and
// freed by DrvDisablePDEV. It carries its signature and a pointer to itself
// at both ends; every entry point checks them before use.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/devmode/settings_record.h"
#include "platform/gdi/ddi.h"
#include "render/core/card_forms.h"
#include "render/core/page_converter.h"
#include "render/core/panel_stream.h"
#include "render/magnetic/text_capture.h"
#include "render/raster/record_merger.h"

namespace render {

inline constexpr std::uint32_t kDeviceSignature = 0x4F454D50;  // "PMEO"

// jobState bits.
inline constexpr std::uint32_t kDocStarted = 0x1;
inline constexpr std::uint32_t kPageStarted = 0x2;
inline constexpr std::uint32_t kCarryJob = 0x4;
inline constexpr std::uint32_t kBlankBack = 0x8;

// A counted array of equal elements in one zero-filled allocation.
struct BytePool {
  std::uint32_t count = 0;
  std::uint32_t elementSize = 0;
  std::unique_ptr<std::uint8_t[]> buffer;

  bool exists() const { return buffer != nullptr; }
  std::span<std::uint8_t> all() const {
    return buffer ? std::span<std::uint8_t>(buffer.get(), std::size_t{count} * elementSize)
                  : std::span<std::uint8_t>();
  }
  std::span<std::uint8_t> element(std::uint32_t i) const {
    return i < count ? all().subspan(std::size_t{i} * elementSize, elementSize)
                     : std::span<std::uint8_t>();
  }
};

// A pool whose elements are panel streams.
struct StreamPool {
  std::uint32_t count = 0;
  std::uint32_t elementSize = 0;
  std::vector<PanelStream> streams;

  bool exists() const { return !streams.empty(); }
};

struct Device {
  Device* self = nullptr;
  std::uint32_t deviceSignature = 0;
  HANDLE printer = nullptr;
  HANDLE driverModule = nullptr;
  HDEV engineDevice = nullptr;
  devmode::SettingsRecord settings{devmode::Form::Wide};
  Geometry geometry;
  HPALETTE defaultPalette = nullptr;
  std::optional<std::u16string> dataFileName;
  HSURF drawingSurface = nullptr;

  BytePool lineGather;
  BytePool lineScratch;
  StreamPool panelStreams;
  BytePool ditherTables;
  BytePool errorRows;
  BytePool historyRows;
  BytePool luminanceTables;
  BytePool magneticTracks;
  BytePool textScratch;
  StreamPool passThrough;

  std::optional<std::u16string> documentName;
  std::uint32_t jobState = 0;
  std::array<std::int32_t, 4> surfaceRect{};
  std::uint32_t pageCount = 0;
  std::int32_t lineIndex = 0;
  std::int32_t leadingBlankFront = 0;
  std::int32_t leadingBlankBack = 0;
  std::array<RecordMerger, kMaxPanels> mergers;  // per-panel line state
  CaptureState capture;                          // multi-call magnetic text
  Device* selfEnd = nullptr;
};

// The record behind an engine handle, or null (last error ERROR_INVALID_DATA)
// when the pointer, the self pointers or the signature do not check out.
Device* CheckDevice(DHPDEV pdev);
// The same for a surface: also requires bits, a first line, 32 bits per
// pixel and a bitmap surface.
Device* CheckSurface(SURFOBJ* surface);

std::unique_ptr<Device> NewDevice(HANDLE printer);

// Pools, created in this order when the surface is enabled.
bool CreatePools(Device& d);
void DestroyPools(Device& d);

// Facts of the job the page flow needs.
bool IsBackPage(const Device& d);  // the next page is a back side
SurfaceView ViewOf(const SURFOBJ& surface);

}  // namespace render
