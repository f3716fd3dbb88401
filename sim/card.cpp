/*
 * Assembles one Card from commands, line records and single-byte commands, fed to CardBuilder in
 * the order they arrive. The builder is a small state machine. An "R" may precede the card. "XZ"
 * opens the card. "C" opens a panel and "c" closes it. An "i" must be followed directly by "e".
 * Input that is out of place returns kError and keeps the reason, leaving the card for the caller
 * to Drop; kDone tells the caller to Take the finished card. Each panel and protective layer goes
 * on the side given by the flips counted so far, modulo 2.
 */
#include "sim/card.h"

#include <algorithm>

namespace sim {

// Sums the repeat counts, so records with repeat 3 and 1 make 4 printed lines.
int Panel::Lines() const {
  int n = 0;
  for (const auto& r : records) n += r.repeat;
  return n;
}

bool Card::PrintsSide(int side) const {
  return std::any_of(panels.begin(), panels.end(), [&](const Panel& p) { return p.side == side; });
}

// Counts colour panels plus protective layers.
int Card::PanelsUsed() const { return static_cast<int>(panels.size() + protective_sides.size()); }

// Only records the reason; the card and the flags are left as they were.
CardBuilder::Result CardBuilder::Bad(std::string why) {
  error_ = std::move(why);
  return Result::kError;
}

// Valid only while Active(). The builder is reset afterwards, so the next "XZ" starts a fresh
// card.
Card CardBuilder::Take() {
  Card c = std::move(*card_);
  Drop();
  return c;
}

void CardBuilder::Drop() {
  card_.reset();
  // Clears every flag as well, so a pending "R" or an open panel cannot carry over into the next
  // card.
  pending_size_ = panel_open_ = encode_end_pending_ = false;
}

CardBuilder::Result CardBuilder::OnCommand(const Command& c) {
  // "R" applies only to the next "XZ", which consumes it.
  if (c.name == "R") {
    pending_size_ = true;
    return Result::kOk;
  }
  if (c.name == "XZ") {
    if (card_) return Bad("card start inside a card");
    card_.emplace();
    card_->small_size = pending_size_;
    pending_size_ = false;
    return Result::kOk;
  }
  // The checks run in order: outside a card, then a pending "i", then an open panel. Inside a
  // panel, only "c" gets through.
  if (!card_) return Bad("\"" + c.name + "\" outside a card");
  if (encode_end_pending_ && c.name != "e") return Bad("\"i\" not followed by \"e\"");
  Card& card = *card_;
  if (panel_open_ && c.name != "c") return Bad("\"" + c.name + "\" inside a panel");
  if (c.name == "Q" || c.name == ">" || c.name == "W" || c.name == "w") {
    card.coding.push_back(c.name);
  } else if (c.name == "m") {
    card.tracks.push_back(DecodeTrack(c.a, c.b, c.data));
  } else if (c.name == "i") {
    encode_end_pending_ = true;
  } else if (c.name == "e") {
    if (!encode_end_pending_) return Bad("\"e\" inside a card");
    card.encode_only = true;
    return Result::kDone;
  } else if (c.name == "A5" || c.name == "O" || c.name == "o") {
    card.positions[c.name] = c.a;
  } else if (c.name == "J") {
    card.ribbon_code = c.a;
    card.ribbon_kind = c.b;
  } else if (c.name == "F") {
    ++card.flips;
  } else if (c.name == "C") {
    if (c.panel != '3' && c.panel != '4' && c.panel != '5') {
      return Bad(std::string("unknown panel \"") + c.panel + "\"");
    }
    // The side comes from the flips so far: after one "F" the panel goes on the back, and after
    // two it is on the front again.
    card.panels.push_back(Panel{card.flips % 2, c.panel, c.a, c.b, {}});
    panel_open_ = true;
  } else if (c.name == "c") {
    if (!panel_open_) return Bad("panel end without a panel");
    panel_open_ = false;
  } else if (c.name == "j") {
    return Result::kDone;
  } else {
    return Bad("\"" + c.name + "\" inside a card");
  }
  return Result::kOk;
}

CardBuilder::Result CardBuilder::OnLineRecord(int repeat, std::span<const std::uint8_t> dots) {
  if (!card_ || !panel_open_) return Bad("line record outside a panel");
  // The last panel always exists here, because panel_open_ is set only right after a panel is
  // pushed.
  card_->panels.back().records.push_back(LineRecord{repeat, {dots.begin(), dots.end()}});
  return Result::kOk;
}

CardBuilder::Result CardBuilder::OnSingleByte(std::uint8_t byte) {
  if (!card_) return Bad("single-byte command outside a card");
  if (panel_open_) return Bad("single-byte command inside a panel");
  // Byte 0x84 counts as a flip. Every other byte adds a protective layer on the current side.
  if (byte == 0x84) {
    ++card_->flips;
  } else {
    card_->protective_sides.push_back(card_->flips % 2);
  }
  return Result::kOk;
}

CardBuilder::Result CardBuilder::OnBlockEnd() {
  // Panel data may not run past the end of its block.
  if (panel_open_) return Bad("panel not closed in its block");
  return Result::kOk;
}

}  // namespace sim
