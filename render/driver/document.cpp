/*
 * Runs the document and page sequence on a checked device, with jobState bits enforcing the order
 * of document and page starts and ends. StartPage resets the streams, error and history rows and
 * line mergers for the side about to print. SendPage converts the surface through the mergers into
 * panel streams, flushes them, and sends a completed card to the printer through the current
 * engine. EndDocument pads a two-sided job whose last card has only a front. The Drv entry points
 * check the surface and device, then forward with a view of the surface bits.
 */
#include "render/driver/document.h"

#include <algorithm>
#include <new>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "render/core/card_writer.h"
#include "render/core/ribbon.h"
#include "render/driver/engine.h"
#include "render/driver/entry_points.h"
#include "render/magnetic/text_capture.h"
#include "render/raster/line_renderer.h"

namespace render {
namespace {

using namespace devmode;

// Adapts the device's printer handle to the card writer's sink, so card bytes go through whichever
// engine is installed.
class EnginePrinter final : public PrinterSink {
 public:
  explicit EnginePrinter(HANDLE printer) : printer_(printer) {}
  bool Write(std::span<const std::uint8_t> bytes) override {
    return CurrentEngine().WritePrinter(printer_, bytes);
  }

 private:
  HANDLE printer_;
};

int LeftDotOf(const Device& d) {
  return LeftDot(d.geometry.formAreaDots[0], d.geometry.cardWidthDots,
                 d.settings.I32(off::kHorizontalOffset));
}

Side PageSide(const Device& d) { return IsBackPage(d) ? Side::Back : Side::Front; }

// One side's streams start at that side's print stream index. An empty span comes back when the
// pool holds fewer than first plus count, for example when it was never created.
std::span<PanelStream> SideStreams(Device& d, Side side, std::uint32_t kinds) {
  auto& all = d.panelStreams.streams;
  std::size_t first = PrintStreamIndex(d.settings, side);
  std::size_t n = static_cast<std::size_t>(PanelCount(d.settings, kinds, side));
  if (first + n > all.size()) return {};
  return std::span(all).subspan(first, n);
}

// Paints each row through the stride, so both top-down and bottom-up views work. The engine does
// not zero new surfaces, so this fill is needed.
void FillWhite(const SurfaceView& v) {
  for (std::int32_t y = 0; y < v.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(v.scan0 + std::ptrdiff_t{y} * v.delta);
    std::fill_n(row, v.width, 0xFFFFFFu);
  }
}

// Collects the card's pieces: all panel streams, the magnetic tracks, the first line scratch
// element as overlay scratch, and the pass-through stream if there is one.
bool SendCurrentCard(Device& d) {
  CardParts card;
  card.settings = &d.settings;
  card.geometry = &d.geometry;
  card.leftDot = LeftDotOf(d);
  card.pageCount = d.pageCount;
  card.leadingBlank[0] = d.leadingBlankFront;
  card.leadingBlank[1] = d.leadingBlankBack;
  card.streams = d.panelStreams.streams;
  card.tracks = d.magneticTracks.all();
  card.passThrough = d.passThrough.exists() ? &d.passThrough.streams.front() : nullptr;
  card.overlayScratch = d.lineScratch.element(0);
  EnginePrinter printer(d.printer);
  return SendCard(card, printer);
}

}  // namespace

bool StartDocument(Device& d, const WCHAR* name) {
  // A second StartDocument without an EndDocument fails with ERROR_GEN_FAILURE.
  if (d.jobState & kDocStarted) return platform::Fail(ERROR_GEN_FAILURE);
  try {
    d.documentName.reset();
    if (name) d.documentName = std::u16string(name);
  } catch (const std::bad_alloc&) {
    return platform::Fail(ERROR_OUTOFMEMORY);
  }
  // A carried job keeps its page count, so a pending front page stays paired with its back. The
  // carry bit is consumed here.
  if (!(d.jobState & kCarryJob)) d.pageCount = 0;
  d.jobState = (d.jobState & ~kCarryJob) | kDocStarted;
  return true;
}

bool StartPage(Device& d, const SurfaceView* surface) {
  if (d.jobState & kPageStarted) return platform::Fail(ERROR_GEN_FAILURE);
  if (surface) FillWhite(*surface);
  const Side side = PageSide(d);
  for (PanelStream& s : SideStreams(d, side, kPrintPanels | kOverlayPanels)) s.Reset();
  std::fill(d.errorRows.all().begin(), d.errorRows.all().end(), 0);
  std::fill(d.historyRows.all().begin(), d.historyRows.all().end(), 0);
  if (side == Side::Front) {
    // A back page keeps the magnetic data of its card's front page.
    if (d.magneticTracks.exists()) ClearTrackTexts(d.magneticTracks.all());
    if (d.passThrough.exists()) d.passThrough.streams.front().Reset();
  }
  // Merger p uses scratch elements p and half + p. The bound by half keeps p inside the pool when
  // it holds fewer elements than there are panels.
  const int panels = PanelCount(d.settings, kPrintPanels, side);
  const std::uint32_t half = d.lineScratch.count / 2;
  // Resin mode applies when no ribbon is known or the ribbon is not dye-sub.
  const bool resin = !RibbonOf(d.settings) || !RibbonOf(d.settings)->dyeSub;
  for (int p = 0; p < panels && static_cast<std::uint32_t>(p) < half; ++p) {
    d.mergers[p].Start(Record(d.lineScratch.element(p).first<kRecordSize>()),
                       Record(d.lineScratch.element(half + p).first<kRecordSize>()), resin);
  }
  d.lineIndex = 0;
  (side == Side::Back ? d.leadingBlankBack : d.leadingBlankFront) = 0;
  d.jobState |= kPageStarted;
  return true;
}

bool SendPage(Device& d, const SurfaceView* surface) {
  if (!(d.jobState & kPageStarted)) return platform::Fail(ERROR_GEN_FAILURE);
  const Side side = PageSide(d);
  std::span<PanelStream> streams = SideStreams(d, side, kPrintPanels);
  const int panels = PanelCount(d.settings, kPrintPanels, side);
  // The side's streams and both scratch halves must cover every print panel before conversion or
  // flushing touches them.
  if (!d.lineScratch.exists() || streams.size() != static_cast<std::size_t>(panels) ||
      d.lineScratch.count / 2 < static_cast<std::uint32_t>(panels)) {
    return platform::Fail(ERROR_INVALID_DATA);
  }
  // A blank back skips conversion, so it needs no surface. Its mergers flush whatever StartPage
  // left in them.
  if (!(d.jobState & kBlankBack)) {
    if (!surface) return platform::Fail(ERROR_INVALID_DATA);
    PageWork work;
    work.settings = &d.settings;
    work.geometry = &d.geometry;
    work.backPage = side == Side::Back;
    work.leftDot = LeftDotOf(d);
    work.gather = d.lineGather.all();
    work.ditherTables = d.ditherTables.all();
    work.ditherHasDyeSub = PanelCount(d.settings, kDyeSubPanels, Sides::Both) > 0;
    work.errorRows = d.errorRows.all();
    work.historyRows = d.historyRows.all();
    work.mergers = std::span(d.mergers).first(panels);
    work.streams = streams;
    bool converted = ConvertPage(*surface, work);
    // The line index is kept even when conversion fails.
    d.lineIndex = work.lineIndex;
    if (!converted) return false;
  }
  for (int p = 0; p < panels; ++p) {
    if (!d.mergers[p].Flush(streams[p])) return platform::Fail(ERROR_OUTOFMEMORY);
  }
  (side == Side::Back ? d.leadingBlankBack : d.leadingBlankFront) = d.mergers[0].leadingBlank();
  // A card goes out after its back page, or after every page when single-sided. pageCount and the
  // page flag change only if that succeeds, so a failed page stays started.
  if ((!TwoSided(d.settings) || side == Side::Back) && !SendCurrentCard(d)) return false;
  ++d.pageCount;
  d.jobState &= ~kPageStarted;
  return true;
}

bool EndDocument(Device& d, const SurfaceView* surface) {
  if (!(d.jobState & kDocStarted)) return platform::Fail(ERROR_GEN_FAILURE);
  // With carry set, the front stays pending for the device that takes over the job.
  if (TwoSided(d.settings) && (d.pageCount & 1) && !(d.jobState & kCarryJob)) {
    // The last card's front is waiting: send it with an empty back.
    if (!StartPage(d, surface)) return false;
    d.jobState |= kBlankBack;
    bool sent = SendPage(d, surface);
    // The blank flag is cleared whether or not the send worked.
    d.jobState &= ~kBlankBack;
    if (!sent) return false;
  }
  d.documentName.reset();
  d.jobState &= ~kDocStarted;
  return true;
}

BOOL DrvStartDoc(SURFOBJ* surface, WCHAR* doc_name, DWORD) {
  Device* d = CheckSurface(surface);
  return d && StartDocument(*d, doc_name);
}

BOOL DrvStartPage(SURFOBJ* surface) {
  Device* d = CheckSurface(surface);
  if (!d) return FALSE;
  SurfaceView view = ViewOf(*surface);
  return StartPage(*d, &view);
}

BOOL DrvSendPage(SURFOBJ* surface) {
  Device* d = CheckSurface(surface);
  if (!d) return FALSE;
  SurfaceView view = ViewOf(*surface);
  return SendPage(*d, &view);
}

BOOL DrvEndDoc(SURFOBJ* surface, FLONG) {
  Device* d = CheckSurface(surface);
  if (!d) return FALSE;
  SurfaceView view = ViewOf(*surface);
  return EndDocument(*d, &view);
}

}  // namespace render
