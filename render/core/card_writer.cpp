/*
 * Turns a CardParts record into the printer's block stream. SendCard builds a CardStream over the
 * card and the sink, sends a zero block first when pageCount is zero, then runs Copy once per
 * copy. Copy writes card start, the magnetic section, positions and ribbon, then each side's
 * panels and overlay with flips and lamination passes, and ends with card end. Every piece goes
 * out as a block: a header carrying the byte count, then the bytes, through Write, which reports a
 * failed sink write as ERROR_WRITE_FAULT. Overlay and pass-through streams are filled on the first
 * copy and resent unchanged by later copies.
 */
#include "render/core/card_writer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/protocol/command_prefix.h"
#include "platform/base/byte_order.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "render/areas/overlay_records.h"
#include "render/magnetic/track_encoder.h"

namespace render {
namespace {

using namespace devmode;
using common::protocol::kBlockHeaderSize;
using common::protocol::kBlockIntroducer;
using common::protocol::kCommandPrefix;
using Bytes = std::vector<std::uint8_t>;

// Appends only the characters, with no terminator or length.
void Put(Bytes& b, std::string_view text) { b.insert(b.end(), text.begin(), text.end()); }
// Every command in the stream starts with the shared command prefix, then its letters.
void Cmd(Bytes& b, std::string_view letters) {
  b.insert(b.end(), std::begin(kCommandPrefix), std::end(kCommandPrefix));
  Put(b, letters);
}
// The length counts only the bytes that follow the header and is stored big-endian in the four
// bytes at offset 4, after the introducer.
std::array<std::uint8_t, kBlockHeaderSize> BlockHeader(std::size_t length) {
  std::array<std::uint8_t, kBlockHeaderSize> header{};
  std::copy(std::begin(kBlockIntroducer), std::end(kBlockIntroducer), header.begin());
  platform::StoreBE32(header.data() + 4, static_cast<std::uint32_t>(length));
  return header;
}
// "-" and exactly four digits of the absolute value.
void PositionNumber(Bytes& b, int v) {
  // For example, -12 gives "-0012" and 340 gives "0340"; positive values get no sign.
  if (v < 0) b.push_back('-');
  int a = std::abs(v);
  for (int div : {1000, 100, 10, 1}) b.push_back(static_cast<std::uint8_t>('0' + (a / div) % 10));
}

// Holds references only: the card, its settings and the sink must outlive it. The state that
// changes between copies lives in the card's streams.
class CardStream {
 public:
  // Dereferences card.settings, so it must be set before a CardStream is made.
  CardStream(const CardParts& card, PrinterSink& out) : c_(card), s_(*card.settings), out_(out) {}

  bool Copy();
  bool ZeroBlock();

 private:
  // An empty span counts as written without touching the sink, so optional pieces left empty cost
  // nothing.
  bool Write(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || out_.Write(bytes)) return true;
    return platform::Fail(ERROR_WRITE_FAULT);
  }
  // header, head bytes, the body stream chunk by chunk, tail bytes.
  bool Block(const Bytes& head, PanelStream* body = nullptr, const Bytes& tail = {});
  bool Flip();
  bool PrintPanels(Side side);
  bool Overlay(Side side, bool late);
  bool Magnetic(bool& encode_only_done);

  // Overlay decisions for a physical side.
  Side Physical(Side side) const {
    // A back-side-only job is flipped before printing, so its logical front lands on the physical
    // back and the reverse. Example: BackSideOnly with Front gives Back.
    return BackSideOnly(s_) ? (side == Side::Front ? Side::Back : Side::Front) : side;
  }
  // kLaminateSide 1 or 3 covers the front and 2 or 3 the back. The front is never laminated in a
  // back-side-only job, and the back needs a back-only or two-sided job.
  bool Laminated(Side b) const;
  // Tested against kJobOptions2 only, with the bit chosen by the physical side.
  bool ProtectiveSelected(Side b) const {
    return s_.U32(off::kJobOptions2) &
           (b == Side::Front ? bits::kProtectiveFront : bits::kProtectiveBack);
  }
  // True when a laminated side uses a type other than 1 or 2 and has no protective selection;
  // Overlay then sends nothing.
  bool LaminationReplacesOverlay(Side b) const;
  // With type 1 or 2 the overlay stays when the ribbon has any overlay panel. Otherwise it needs
  // the protective selection and an overlay panel on this side.
  bool LaminationKeepsOverlay(Side b) const;
  // Type-2 lamination holds the overlay back to the late pass in Copy.
  bool LaminatedType2(Side b) const { return Laminated(b) && s_.U32(off::kLaminateType) == 2; }

  const CardParts& c_;
  const SettingsRecord& s_;
  PrinterSink& out_;
};

// Sums head, body and tail before anything is sent. Example: 8 head bytes, a 1000-byte body and 3
// tail bytes give a header of 1011. A total of zero sends nothing, not even a header.
bool CardStream::Block(const Bytes& head, PanelStream* body, const Bytes& tail) {
  std::size_t length = head.size() + (body ? body->length() : 0) + tail.size();
  if (length == 0) return true;
  if (!Write(BlockHeader(length)) || !Write(head)) return false;
  if (body) {
    // Rewinding first lets each copy resend the body from its start.
    body->Rewind();
    for (auto chunk = body->NextBlock(); !chunk.empty(); chunk = body->NextBlock()) {
      if (!Write(chunk)) return false;
    }
  }
  return Write(tail);
}

// Sends 512 zero bytes in 50-byte pieces: ten of 50, then one of 12.
bool CardStream::ZeroBlock() {
  if (!Write(BlockHeader(kZeroBlockSize))) return false;
  const std::uint8_t zeros[kZeroBlockPiece] = {};
  for (std::size_t left = kZeroBlockSize; left > 0;) {
    std::size_t n = std::min(left, kZeroBlockPiece);
    if (!Write(std::span(zeros, n))) return false;
    left -= n;
  }
  return true;
}

// Models whose kModelCaps4 has kLongFlip get the "F" command; the others get a single byte. Either
// goes in its own block.
bool CardStream::Flip() {
  Bytes b;
  if (s_.U32(off::kModelCaps4) & bits::kLongFlip) {
    Cmd(b, "F");
  } else {
    b.push_back(0x84);
  }
  return Block(b);
}

bool CardStream::Laminated(Side b) const {
  std::uint32_t side = s_.U32(off::kLaminateSide);
  if (b == Side::Front) return (side == 1 || side == 3) && !BackSideOnly(s_);
  return (side == 2 || side == 3) && (BackSideOnly(s_) || TwoSided(s_));
}

bool CardStream::LaminationReplacesOverlay(Side b) const {
  std::uint32_t type = s_.U32(off::kLaminateType);
  return Laminated(b) && type != 1 && type != 2 && !ProtectiveSelected(b);
}

bool CardStream::LaminationKeepsOverlay(Side b) const {
  if (!Laminated(b)) return false;
  std::uint32_t type = s_.U32(off::kLaminateType);
  if (type == 1 || type == 2) return PanelCount(s_, kOverlayPanels, Sides::Both) > 0;
  return ProtectiveSelected(b) && PanelCount(s_, kOverlayPanels, b) > 0;
}

// Nothing is printed for an encode-only job. The side's print streams start at PrintStreamIndex;
// an index past the streams fails with ERROR_INVALID_DATA, and empty streams send no block.
bool CardStream::PrintPanels(Side side) {
  if (EncodeOnly(s_)) return true;
  int panels = PanelCount(s_, kPrintPanels, side);
  std::size_t first = PrintStreamIndex(s_, side);
  for (int p = 0; p < panels; ++p) {
    if (first + p >= c_.streams.size()) return platform::Fail(ERROR_INVALID_DATA);
    PanelStream& stream = c_.streams[first + p];
    if (stream.empty()) continue;
    // Example: leadingBlank 10 and vertical offset 3 give 2 × (10 − 3) = 14. The value is the same
    // for every panel of the side.
    int offset = 2 * (c_.leadingBlank[static_cast<int>(side)] - s_.I32(off::kVerticalOffset));
    Bytes head;
    Cmd(head, "C");
    head.push_back(static_cast<std::uint8_t>(PanelChar(s_, PanelType::Print)));
    Put(head, "," + std::to_string(PanelHeat(s_, side, PanelType::Print)) + "," +
                  std::to_string(offset) + ",0;");
    Bytes tail;
    Cmd(tail, "c");
    if (!Block(head, &stream, tail)) return false;
  }
  return true;
}

// Decides in order: the ribbon has no overlay panel; no overlay, protective or kept lamination
// overlay is asked for; a type-2 side waits for the late pass; lamination replaces the overlay;
// the job is encode-only. Settings bits use the physical side b, while the stream index and heat
// use the logical side.
bool CardStream::Overlay(Side side, bool late) {
  const Side b = Physical(side);
  const std::uint32_t job = s_.U32(off::kJobOptions);
  const bool selected = job & (b == Side::Front ? bits::kOverlayFront : bits::kOverlayBack);
  if (PanelCount(s_, kOverlayPanels, Sides::Both) == 0) return true;
  if (!selected && !ProtectiveSelected(b) && !LaminationKeepsOverlay(b)) return true;
  if (!late && LaminatedType2(b)) return true;
  if (LaminationReplacesOverlay(b) || EncodeOnly(s_)) return true;
  // A protective selection sends one fixed byte instead of the overlay stream, and only on models
  // with that bit in kModelCaps2.
  if (ProtectiveSelected(b)) {
    if (!(s_.U32(off::kModelCaps2) & bits::kProtectiveFront)) return true;
    return Block(Bytes{0x82});
  }
  std::size_t index = OverlayStreamIndex(s_, side);
  if (index >= c_.streams.size()) return platform::Fail(ERROR_INVALID_DATA);
  PanelStream& stream = c_.streams[index];
  // An empty stream is filled from the overlay area settings. Later copies find it filled and send
  // it as it is.
  if (stream.empty()) {
    // Built once per card; later copies send the same records.
    OverlaySide area;
    area.mode = AreaModeFor(s_.U32(off::kAreaOptions), b == Side::Back, AreaUse::Overlay);
    ReadAreaRects(
        std::span(s_.At(b == Side::Front ? off::kOverlayAreasFront : off::kOverlayAreasBack), 80),
        area.rects);
    const Geometry& g = *c_.geometry;
    area.leftDot = c_.leftDot;
    // Example: formAreaDots {0, 0, 1012, 636} gives width 1012 and 636 lines.
    area.width = g.formAreaDots[2] - g.formAreaDots[0];
    area.lines = g.formAreaDots[3] - g.formAreaDots[1];
    // BuildOverlayRecords needs at least one record of scratch.
    if (c_.overlayScratch.size() < kRecordSize) return platform::Fail(ERROR_INVALID_DATA);
    if (!BuildOverlayRecords(area, Record(c_.overlayScratch.first<kRecordSize>()), stream)) {
      return platform::Fail(ERROR_WRITE_FAULT);
    }
  }
  Bytes head;
  // The panel character '4' is written in the command itself. The vertical offset is scaled by -4
  // here, while print panels use 2 × (leadingBlank − offset).
  Cmd(head, "C4," + std::to_string(PanelHeat(s_, side, PanelType::Overlay)) + "," +
                std::to_string(-4 * s_.I32(off::kVerticalOffset)) + ",0;");
  Bytes tail;
  Cmd(tail, "c");
  return Block(head, &stream, tail);
}

// Does nothing without kMagEncoder. The Q and > blocks need their bit in both caps2 and job2. The
// W block needs the model bit and is lowercase when the job sets it. An empty b makes Block send
// nothing.
bool CardStream::Magnetic(bool& encode_only_done) {
  const std::uint32_t caps2 = s_.U32(off::kModelCaps2), job2 = s_.U32(off::kJobOptions2);
  if (!(s_.U32(off::kModelCaps) & bits::kMagEncoder)) return true;
  Bytes b;
  if (caps2 & job2 & bits::kCodingQ) Cmd(b, "Q");
  if (!Block(b)) return false;
  b.clear();
  if (caps2 & job2 & bits::kCodingGreater) Cmd(b, ">");
  if (!Block(b)) return false;
  b.clear();
  if (caps2 & bits::kCodingW) Cmd(b, (job2 & bits::kCodingW) ? "w" : "W");
  if (!Block(b)) return false;

  if (c_.passThrough) {
    // The tracks are encoded only while the pass-through stream is empty, so only the first copy
    // builds it.
    if (c_.passThrough->empty() && !c_.tracks.empty()) {
      TrackSettings t;
      // The three track formats are consecutive 32-bit fields.
      for (std::size_t i = 0; i < 3; ++i) t.trackFormat[i] = s_.U32(off::kTrackFormat + 4 * i);
      t.jis = s_.U32(off::kMagEncodingMode) == 1;
      t.padding.enabled = caps2 & job2 & bits::kMagPadding;
      t.padding.cardLengthDots = c_.geometry->cardLengthDots;
      switch (BuildTrackCommands(t, c_.tracks, *c_.passThrough)) {
        case TrackResult::Ok: break;
        case TrackResult::InvalidData: return platform::Fail(ERROR_INVALID_DATA);
        case TrackResult::WriteFailed: return platform::Fail(ERROR_WRITE_FAULT);
      }
    }
    // Sent as a body-only block; an empty stream sends nothing.
    if (!Block({}, c_.passThrough)) return false;
  }
  // An encode-only job without lamination ends here with "i" and "e". Copy then skips ribbon,
  // panels and card end.
  if ((s_.U32(off::kModelCaps) & bits::kEncodeOnlyAllowed) && EncodeOnly(s_) &&
      s_.U32(off::kLaminateSide) == 0) {
    b.clear();
    Cmd(b, "i");
    Cmd(b, "e");
    encode_only_done = true;
    return Block(b);
  }
  return true;
}

bool CardStream::Copy() {
  Bytes b;
  // Card size index 1 adds "R" before the card start.
  if (s_.U32(off::kCardSizeIndex) == 1) Cmd(b, "R");
  Cmd(b, "XZ");
  if (!Block(b)) return false;

  bool encode_only_done = false;
  if (!Magnetic(encode_only_done)) return false;
  if (encode_only_done) return true;

  // Example: kPositionAdjust 3 gives "A5-0012", and vertical offset -2 gives "O0008o0008". With
  // both zero the block is empty and not sent.
  if (s_.U32(off::kModelCaps2) & bits::kPositionBlock) {
    b.clear();
    if (int v = -4 * s_.I32(off::kPositionAdjust); v != 0) {
      Cmd(b, "A5");
      PositionNumber(b, v);
    }
    if (int v = -4 * s_.I32(off::kVerticalOffset); v != 0) {
      Cmd(b, "O");
      PositionNumber(b, v);
      Cmd(b, "o");
      PositionNumber(b, v);
    }
    if (!Block(b)) return false;
  }

  std::optional<RibbonCommand> ribbon = RibbonCommandBytes(s_);
  // A ribbon type outside the table stops the copy here, after the card start and magnetic blocks
  // have gone out.
  if (!ribbon) return platform::Fail(ERROR_INVALID_DATA);
  b.clear();
  Cmd(b, "J");
  b.push_back(ribbon->code);
  b.push_back(ribbon->kind);
  if (!Block(b)) return false;

  // A back-side-only job flips before printing, and kEarlyFlip adds another flip, so such a job
  // can flip twice here.
  if (BackSideOnly(s_) && !Flip()) return false;
  if ((s_.U32(off::kModelCaps4) & s_.U32(off::kJobOptions4) & bits::kEarlyFlip) && !Flip())
    return false;

  const bool two_sided = TwoSided(s_);
  const Side first = Physical(Side::Front);
  bool first_done_after_front = false;
  if (!PrintPanels(Side::Front) || !Overlay(Side::Front, false)) return false;
  if (two_sided) {
    // Lamination step after the front side of a two-sided card.
    if (LaminatedType2(first) && LaminationKeepsOverlay(first)) {
      if (!Overlay(Side::Front, true)) return false;
      first_done_after_front = true;
    }
    if (!Flip() || !PrintPanels(Side::Back) || !Overlay(Side::Back, false)) return false;
    // Lamination step at the end of a two-sided card.
    if (LaminatedType2(Physical(Side::Back)) && !Overlay(Side::Back, true)) return false;
    // A laminated first side not yet finished needs a flip back to it; only type 2 then gets its
    // late overlay.
    if (Laminated(first) && !first_done_after_front) {
      if (!Flip()) return false;
      if (LaminatedType2(first) && !Overlay(Side::Front, true)) return false;
    }
  } else if (LaminatedType2(first) && !Overlay(Side::Front, true)) {
    return false;
  }
  b.clear();
  // "j" closes the card.
  Cmd(b, "j");
  return Block(b);
}

}  // namespace

// Front streams come first. Example: a two-sided ribbon with one print and one overlay panel gives
// front print 0, front overlay 1, back print 2 and back overlay 3.
std::size_t PrintStreamIndex(const SettingsRecord& s, Side side) {
  return side == Side::Front ? 0 : PanelCount(s, kPrintPanels | kOverlayPanels, Side::Front);
}

// A side's overlay stream follows its print streams.
std::size_t OverlayStreamIndex(const SettingsRecord& s, Side side) {
  return PrintStreamIndex(s, side) + PanelCount(s, kPrintPanels, side);
}

std::size_t StreamCount(const SettingsRecord& s) {
  return PanelCount(s, kPrintPanels | kOverlayPanels, Sides::Both);
}

// The copy count comes from kCopies. Zero or less sends only the zero block, when pageCount is
// zero.
bool SendCard(const CardParts& card, PrinterSink& printer) {
  CardStream stream(card, printer);
  if (card.pageCount == 0 && !stream.ZeroBlock()) return false;
  int copies = card.settings->I16(off::kCopies);
  for (int i = 0; i < copies; ++i) {
    if (!stream.Copy()) return false;
  }
  return true;
}

}  // namespace render
