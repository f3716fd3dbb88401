/*
 * Collapses a page's rendered lines into records for a ByteSink, holding one pending record:
 * either a line whose repeat byte grows while identical lines follow, or a blank run counted in
 * runLength_. Push swaps the two bound buffers instead of copying lines, and Start must come first
 * on each page.
 */
#include "render/raster/record_merger.h"

#include <cstring>
#include <utility>

namespace render {

void RecordMerger::Start(Record first, Record second, bool resin) {
  current_ = first.data();
  pending_ = second.data();
  kind_ = Pending::None;
  runLength_ = 0;
  runAtTop_ = false;
  resin_ = resin;
  leadingBlank_ = 0;
  lines_ = 0;
}

bool RecordMerger::IsBlank(const std::uint8_t* record) const {
  // Resin heads treat level 1 as no ink, so 0x01, 0x10 and 0x11 are blank too.
  const std::uint64_t mask = resin_ ? 0xEEEEEEEEEEEEEEEEull : ~0ull;
  const std::uint8_t* data = record + 2;
  // The 384 data bytes are read as 48 words, with memcpy avoiding unaligned loads. With resin,
  // 0xEE clears the low bit of each dot, so level 1 counts as no ink.
  for (std::size_t i = 0; i < kRecordDataSize; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    if (word & mask) return false;
  }
  return true;
}

bool RecordMerger::ClosePending(ByteSink& sink) {
  switch (kind_) {
    case Pending::None: return true;
    case Pending::Line: return sink.Append({pending_, kRecordSize});
    case Pending::BlankRun: break;
  }
  if (resin_ && runAtTop_) {
    leadingBlank_ = runLength_;
    return true;
  }
  // A run of 600 lines goes out as three records with repeat bytes 255, 255 and 87.
  std::int32_t remaining = runLength_;
  while (remaining > 0) {
    const std::int32_t lines = remaining > kMaxRepeat ? kMaxRepeat : remaining;
    pending_[1] = static_cast<std::uint8_t>(lines - 1);
    if (!sink.Append({pending_, kRecordSize})) return false;
    remaining -= lines;
  }
  return true;
}

bool RecordMerger::Push(ByteSink& sink) {
  const bool blank = IsBlank(current_);
  const bool first = lines_++ == 0;
  if (kind_ == Pending::Line && !blank &&
      std::memcmp(current_ + 2, pending_ + 2, kRecordDataSize) == 0) {
    // Repeat byte 255 stands for 256 lines. A further equal line closes the record, and the swap
    // makes that line the new pending one.
    if (pending_[1] < kMaxRepeat - 1) {
      ++pending_[1];
      return true;
    }
    const bool ok = sink.Append({pending_, kRecordSize});
    std::swap(current_, pending_);
    return ok;
  }
  // A run continues only while the first data byte matches, because the whole run is written with
  // the pending line's bytes.
  if (kind_ == Pending::BlankRun && blank && current_[2] == pending_[2]) {
    ++runLength_;
    return true;
  }
  const bool ok = ClosePending(sink);
  std::swap(current_, pending_);
  kind_ = blank ? Pending::BlankRun : Pending::Line;
  runLength_ = 1;
  runAtTop_ = blank && first;
  return ok;
}

bool RecordMerger::Flush(ByteSink& sink) {
  const bool ok = kind_ == Pending::Line ? sink.Append({pending_, kRecordSize}) : true;
  kind_ = Pending::None;
  runLength_ = 0;
  return ok;
}

}  // namespace render
