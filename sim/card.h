// One card as the printer received it, and the builder that assembles it
// from the job commands inside blocks.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/mag_decoder.h"
#include "sim/stream_parser.h"

namespace sim {

struct LineRecord {
  int repeat = 1;
  std::vector<std::uint8_t> dots;  // 384 bytes, two head dots each
};

struct Panel {
  int side = 0;     // 0 front, 1 back: the flips before it, modulo 2
  char kind = '3';  // "3" resin, "4" overlay, "5" dye-sub
  int heat = 0;
  int offset = 0;
  std::vector<LineRecord> records;
  int Lines() const;
};

struct Card {
  bool small_size = false;          // "R": the second card size
  std::vector<std::string> coding;  // "Q", ">", "W", "w"
  std::vector<DecodedTrack> tracks;
  std::map<std::string, int> positions;  // "A5", "O", "o"
  std::optional<int> ribbon_code, ribbon_kind;
  int flips = 0;
  std::vector<Panel> panels;
  std::vector<int> protective_sides;
  bool encode_only = false;
  int copy = 1;           // which copy of its job: identical cards in a row on one connection
  std::uint32_t job = 0;  // the host's job that carried it, 0 when not named

  bool PrintsSide(int side) const;
  bool TwoSided() const { return PrintsSide(1) || flips > 1; }
  int PanelsUsed() const;
};

// Feeds job commands into the card being received. A command that makes no
// sense where it stands is a data error: Error() says why, and the card is
// dropped by the caller.
class CardBuilder {
 public:
  enum class Result { kOk, kDone, kError };
  Result OnCommand(const Command& c);
  Result OnLineRecord(int repeat, std::span<const std::uint8_t> dots);
  Result OnSingleByte(std::uint8_t byte);
  // A block ended: panel data never spans two blocks.
  Result OnBlockEnd();

  bool Active() const { return card_.has_value(); }
  Card Take();
  void Drop();
  const std::string& Error() const { return error_; }

 private:
  Result Bad(std::string why);
  std::optional<Card> card_;
  bool pending_size_ = false;  // "R" seen, card start to follow
  bool panel_open_ = false;
  bool encode_end_pending_ = false;
  std::string error_;
};

}  // namespace sim
