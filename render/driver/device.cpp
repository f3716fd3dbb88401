/*
 * Validates the device records and surfaces the engine hands in, creates device records, and
 * allocates or frees the per-device buffer pools the page flow uses. Each pool's size is derived
 * from the settings record: panel counts, ribbon kinds, model capability bits and job options.
 * When the job is carried over a reset, a pool that already exists is kept if it is large enough,
 * instead of being reallocated. CreatePools builds the pools in a fixed order and stops at the
 * first failure, and DestroyPools releases them all.
 */
#include "render/driver/device.h"

#include <algorithm>
#include <functional>
#include <new>
#include <optional>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "render/core/card_writer.h"
#include "render/core/ribbon.h"
#include "render/magnetic/track_encoder.h"
#include "render/raster/line_renderer.h"
#include "render/raster/tables.h"

namespace render {
namespace {

using namespace devmode;

constexpr std::uint32_t kLineScratchSize = 386;
constexpr std::uint32_t kTextScratchSize = 1024;

using Init = std::function<bool(std::span<std::uint8_t>)>;

// With the job carried over a reset an existing pool is kept when it is big
// enough, and refused otherwise; nothing to say when it has to be created.
template <typename Pool>
std::optional<bool> KeepCarried(const Pool& pool, std::uint32_t count, std::uint32_t size,
                                bool carry) {
  if (!carry || !pool.exists()) return std::nullopt;
  // A kept pool must have exactly the requested element size but may hold more elements than asked
  // for. Its initialiser is not run again.
  if (pool.elementSize == size && pool.count >= count) return true;
  SetLastError(ERROR_INVALID_DATA);
  return false;
}

bool CreateBytePool(BytePool& pool, std::uint32_t count, std::uint32_t size, bool carry,
                    const Init& init = {}) {
  if (auto kept = KeepCarried(pool, count, size, carry)) return *kept;
  // Dropping the old pool first frees its buffer before the new allocation. A count of zero leaves
  // an empty pool and reports success.
  pool = BytePool{};
  if (count == 0) return true;
  try {
    // The size is multiplied in size_t, so a 32-bit count times a 32-bit size cannot wrap.
    // make_unique of an array value-initialises, so every byte starts at zero.
    pool.buffer = std::make_unique<std::uint8_t[]>(std::size_t{count} * size);
  } catch (const std::bad_alloc&) {
    return platform::Fail(ERROR_OUTOFMEMORY);
  }
  pool.count = count;
  pool.elementSize = size;
  // Each element gets the initialiser in turn. One refusal frees the whole pool and fails with
  // ERROR_INVALID_DATA.
  for (std::uint32_t i = 0; init && i < count; ++i) {
    if (!init(pool.element(i))) {
      pool = BytePool{};
      return platform::Fail(ERROR_INVALID_DATA);
    }
  }
  return true;
}

// The element size is fixed, so a carried stream pool is kept only when it has that element size
// and at least the requested count.
bool CreateStreamPool(StreamPool& pool, std::uint32_t count, bool carry) {
  if (auto kept = KeepCarried(pool, count, kPanelStreamElementSize, carry)) return *kept;
  pool = StreamPool{};
  if (count == 0) return true;
  try {
    pool.streams.resize(count);
  } catch (const std::bad_alloc&) {
    pool = StreamPool{};
    return platform::Fail(ERROR_OUTOFMEMORY);
  }
  pool.count = count;
  pool.elementSize = kPanelStreamElementSize;
  return true;
}

// Takes the larger print-panel count of the two sides, so per-panel pools fit whichever side is
// printing.
int MaxPrintPanels(const SettingsRecord& s) {
  return std::max(PanelCount(s, kPrintPanels, Side::Front),
                  PanelCount(s, kPrintPanels, Side::Back));
}

}  // namespace

Device* CheckDevice(DHPDEV pdev) {
  auto* d = static_cast<Device*>(pdev);
  // Null is rejected first. The record counts only when both self pointers hold its own address
  // and the signature matches.
  if (!d || d->self != d || d->selfEnd != d || d->deviceSignature != kDeviceSignature) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return d;
}

// The page is read and written through pvScan0 and lDelta: they must stay
// inside the surface's bits.
bool SurfaceLayoutFits(const SURFOBJ& s) {
  const std::int64_t cx = s.sizlBitmap.cx, cy = s.sizlBitmap.cy;
  // The check works in 64 bits with the absolute stride, so the products cannot overflow. Four
  // bytes per pixel sets the minimum stride.
  const std::int64_t stride = s.lDelta < 0 ? -std::int64_t{s.lDelta} : s.lDelta;
  if (cx <= 0 || cy <= 0 || stride < 4 * cx || std::int64_t{s.cjBits} < stride * cy) return false;
  const auto* bits = static_cast<const std::uint8_t*>(s.pvBits);
  const auto* first = static_cast<const std::uint8_t*>(s.pvScan0);
  // For example, cx 100, cy 50 and lDelta −400 need cjBits of at least 20000 and pvScan0 at pvBits
  // + 19600, which is the last row of a bottom-up bitmap.
  return first == (s.lDelta < 0 ? bits + stride * (cy - 1) : bits);
}

Device* CheckSurface(SURFOBJ* surface) {
  if (!surface || !surface->pvBits || !surface->pvScan0 || surface->iBitmapFormat != BMF_32BPP ||
      surface->iType != STYPE_BITMAP || !SurfaceLayoutFits(*surface)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return CheckDevice(surface->dhpdev);
}

std::unique_ptr<Device> NewDevice(HANDLE printer) {
  // The record points at itself at both ends, so it must stay at the address the unique_ptr gives
  // it.
  auto d = std::make_unique<Device>();
  d->self = d.get();
  d->selfEnd = d.get();
  d->deviceSignature = kDeviceSignature;
  d->printer = printer;
  return d;
}

bool CreatePools(Device& d) {
  const SettingsRecord& s = d.settings;
  const bool carry = d.jobState & kCarryJob;
  const int print = MaxPrintPanels(s);
  const bool dye_sub = PanelCount(s, kDyeSubPanels, Sides::Both) > 0;
  const bool resin = PanelCount(s, kResinPanels, Sides::Both) > 0;
  const bool magnetic = s.U32(off::kModelCaps) & bits::kMagEncoder;
  // Pass-through needs its bit in both the second model caps word and the second job options word,
  // or else a magnetic encoder.
  const bool pass_through =
      (s.U32(off::kModelCaps2) & s.U32(off::kJobOptions2) & bits::kPassThrough) || magnetic;
  const bool one_panel =
      PanelCount(s, kPrintPanels, Side::Front) == 1 || PanelCount(s, kPrintPanels, Side::Back) == 1;
  // Each line scratch element starts with the record tag in its first byte, and each track buffer
  // gets a zero first byte.
  auto scratch_init = [](std::span<std::uint8_t> e) {
    e[0] = kRecordTag;
    return true;
  };
  auto dither_init = [dye_sub](std::span<std::uint8_t> e) { return BuildDitherTables(e, dye_sub); };
  auto track_init = [](std::span<std::uint8_t> e) {
    e[0] = 0;
    return true;
  };
  // The && chain stops at the first failing pool and leaves the later pools as they were. Line
  // scratch holds two elements per print panel, which StartPage splits into halves for the
  // mergers. History rows add one row for dye-sub. Error rows exist only for resin dithering mode
  // 1 with resin panels, and luminance tables only when a side prints a single panel.
  return CreateBytePool(d.lineGather, JobNeedsGather(s) ? 1 : 0, kLineGatherSize, carry) &&
         CreateBytePool(d.lineScratch, 2 * print, kLineScratchSize, carry, scratch_init) &&
         CreateStreamPool(d.panelStreams, static_cast<std::uint32_t>(StreamCount(s)), carry) &&
         CreateBytePool(d.ditherTables, 1, kDitherTablesSize, carry, dither_init) &&
         CreateBytePool(d.errorRows, (s.U32(off::kResinDither) == 1 && resin) ? 2 : 0,
                        kErrorRowSize, carry) &&
         CreateBytePool(d.historyRows, print + (dye_sub ? 1 : 0), kHistoryRowSize, carry) &&
         CreateBytePool(d.luminanceTables, one_panel ? 1 : 0, kLuminanceTablesSize, carry,
                        BuildLuminanceTables) &&
         CreateBytePool(d.magneticTracks, magnetic ? kTrackBuffers : 0, kTrackBufferSize, carry,
                        track_init) &&
         CreateBytePool(d.textScratch, 1, kTextScratchSize, carry) &&
         CreateStreamPool(d.passThrough, pass_through ? 1 : 0, carry);
}

// Assigning an empty pool frees each buffer or stream vector.
void DestroyPools(Device& d) {
  d.lineGather = {};
  d.lineScratch = {};
  d.panelStreams = {};
  d.ditherTables = {};
  d.errorRows = {};
  d.historyRows = {};
  d.luminanceTables = {};
  d.magneticTracks = {};
  d.textScratch = {};
  d.passThrough = {};
}

// Pages of a two-sided job alternate front and back, so an odd page count means the next page is a
// back. After three pages, page four is the second card's back.
bool IsBackPage(const Device& d) { return TwoSided(d.settings) && (d.pageCount & 1); }

// Passes pvScan0 and lDelta unchanged, so a bottom-up surface's rows are addressed downward in
// memory.
SurfaceView ViewOf(const SURFOBJ& surface) {
  return {static_cast<std::uint8_t*>(surface.pvScan0), surface.lDelta, surface.sizlBitmap.cx,
          surface.sizlBitmap.cy};
}

}  // namespace render
