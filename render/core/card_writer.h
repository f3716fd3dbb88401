// Writes one finished card as the printer's block stream: card start,
// magnetic section, positions, ribbon, the panels of each side with their
// overlay panels, flips, lamination steps and card end, once per copy.
#pragma once

#include <cstdint>
#include <span>

#include "render/core/card_forms.h"
#include "render/core/panel_stream.h"
#include "render/core/ribbon.h"

namespace render {

// Raw writes to the printer (through the spooler). False when a write fails.
class PrinterSink {
 public:
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;

 protected:
  ~PrinterSink() = default;
};

inline constexpr std::size_t kZeroBlockSize = 512;
inline constexpr std::size_t kZeroBlockPiece = 50;

// Everything of a device a card is made of.
struct CardParts {
  const SettingsRecord* settings = nullptr;
  const Geometry* geometry = nullptr;
  int leftDot = 0;
  std::uint32_t pageCount = 0;            // pages sent before this card's last page
  std::int32_t leadingBlank[2] = {0, 0};  // front, back
  // Panel streams of the card: front print, front overlay, back print, back
  // overlay (counts from the ribbon model). Overlay streams fill at first use.
  std::span<PanelStream> streams;
  std::span<std::uint8_t> tracks;          // magnetic-track pool, or empty
  PanelStream* passThrough = nullptr;      // pass-through stream, or null
  std::span<std::uint8_t> overlayScratch;  // one record, for building overlay records
};

// Sends all copies of the card. False with the last error set:
// ERROR_WRITE_FAULT for a failed write, ERROR_INVALID_DATA for a ribbon
// without a printer code, missing streams or a bad track format.
bool SendCard(const CardParts& card, PrinterSink& printer);

// Index of a side's first print panel and of its overlay panel in the streams.
std::size_t PrintStreamIndex(const SettingsRecord& s, Side side);
std::size_t OverlayStreamIndex(const SettingsRecord& s, Side side);
std::size_t StreamCount(const SettingsRecord& s);

}  // namespace render
