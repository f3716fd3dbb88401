// Text calls (magnetic track data marked in printed text) and escapes.
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "render/driver/device.h"
#include "render/driver/engine.h"
#include "render/driver/entry_points.h"
#include "render/magnetic/pass_through.h"
#include "render/magnetic/text_capture.h"

namespace render {
namespace {

using namespace devmode;

constexpr ULONG kEscapeFailed = static_cast<ULONG>(-1);

// The track buffers when the model has the encoder, else none.
std::span<std::uint8_t> Tracks(const Device& d) {
  // Without the encoder bit the span is empty, so neither text capture nor pass-through stores any
  // track text.
  if (!(d.settings.U32(off::kModelCaps) & bits::kMagEncoder)) return {};
  return d.magneticTracks.all();
}

}  // namespace

// A text call whose string holds track data is consumed here and never drawn; the job option picks
// capture across calls, which keeps its state in d->capture, or capture within this one call.
BOOL DrvTextOut(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra,
                RECTL* opaque, BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix) {
  Device* d = CheckSurface(surface);
  if (!d) return FALSE;
  int consumed = 0;
  if (str && str->pwszOrg) {
    TextRun run;
    run.chars = std::span<const char16_t>(str->pwszOrg, str->cGlyphs);
    run.glyphIndices = str->flAccel & SO_GLYPHINDEX_TEXTOUT;
    run.top = str->rclBkGround.top;
    run.bottom = str->rclBkGround.bottom;
    consumed = (d->settings.U32(off::kJobOptions4) & bits::kMultiCallText)
                   ? CaptureMulti(d->capture, run, Tracks(*d))
                   : CaptureSingle(run, Tracks(*d));
  }
  if (consumed > 0) return TRUE;  // track data is not drawn
  return CurrentEngine().TextOut(surface, str, font, clip, extra, opaque, fore, back, origin, mix);
}

ULONG DrvEscape(SURFOBJ* surface, ULONG escape, ULONG in_size, void* in, ULONG, void*) {
  Device* d = CheckSurface(surface);
  if (!d) return kEscapeFailed;
  // A null input gives an empty span whatever in_size says.
  std::span<const std::uint8_t> input(static_cast<const std::uint8_t*>(in), in ? in_size : 0);
  switch (escape) {
    case QUERYESCSUPPORT: {
      if (input.size() < 2) return 0;
      // The escape asked about is a little-endian 16-bit number: bytes 0x07 0x00 give 7.
      const ULONG asked = input[0] | (input[1] << 8);
      if (asked == QUERYESCSUPPORT) return 1;
      return asked == PASSTHROUGH && d->passThrough.exists() ? 1 : 0;
    }
    case PASSTHROUGH: {
      PassThroughResult r = HandlePassThrough(input, Tracks(*d), d->passThrough.exists());
      switch (r.action) {
        case PassThroughAction::Refuse: SetLastError(ERROR_INVALID_DATA); return kEscapeFailed;
        case PassThroughAction::Append:
          // Kept bytes go to the first stream of the pool; the result is then the count plus 2.
          if (!d->passThrough.streams.front().Append(r.data)) return kEscapeFailed;
          return static_cast<ULONG>(r.result);
        default: return static_cast<ULONG>(r.result);
      }
    }
    // Any other escape returns 0, as unsupported.
    default: return 0;
  }
}

}  // namespace render
