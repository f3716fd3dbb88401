/*
 * Stores a panel's bytes in fixed chunks of kChunkCapacity bytes, starting with one chunk made at
 * construction. Append fills the last chunk and spills into new ones, NextBlock hands out one
 * chunk's used bytes per call from the position Rewind resets, and Reset returns to one empty
 * chunk for reuse.
 */
#include "render/core/panel_stream.h"

#include <algorithm>
#include <new>

namespace render {

PanelStream::PanelStream() {
  chunks_.push_back({std::make_unique_for_overwrite<std::uint8_t[]>(kChunkCapacity), 0});
}

bool PanelStream::Append(std::span<const std::uint8_t> bytes) {
  // Reserve every chunk first so a failure leaves the stream as it was.
  std::size_t room = chunks_.empty() ? 0 : kChunkCapacity - chunks_.back().used;
  std::size_t had = chunks_.size();
  try {
    while (room < bytes.size()) {
      chunks_.push_back({std::make_unique_for_overwrite<std::uint8_t[]>(kChunkCapacity), 0});
      room += kChunkCapacity;
    }
  } catch (const std::bad_alloc&) {
    chunks_.resize(had);
    return false;
  }
  // Filling starts in the chunk that was last before this call.
  std::size_t i = had == 0 ? 0 : had - 1;
  while (!bytes.empty()) {
    Chunk& c = chunks_[i];
    std::size_t n = std::min(bytes.size(), kChunkCapacity - c.used);
    std::copy_n(bytes.data(), n, c.data.get() + c.used);
    c.used += n;
    length_ += n;
    bytes = bytes.subspan(n);
    ++i;
  }
  return true;
}

void PanelStream::Rewind() { readChunk_ = 0; }

std::span<const std::uint8_t> PanelStream::NextBlock() {
  while (readChunk_ < chunks_.size() && chunks_[readChunk_].used == 0) ++readChunk_;
  if (readChunk_ >= chunks_.size()) return {};
  const Chunk& c = chunks_[readChunk_++];
  return {c.data.get(), c.used};
}

void PanelStream::Reset() {
  // The first chunk's allocation is kept for reuse.
  if (chunks_.size() > 1) chunks_.resize(1);
  if (!chunks_.empty()) chunks_.front().used = 0;
  length_ = 0;
  readChunk_ = 0;
}

std::vector<std::uint8_t> PanelStream::Bytes() const {
  std::vector<std::uint8_t> out;
  out.reserve(length_);
  for (const Chunk& c : chunks_) out.insert(out.end(), c.data.get(), c.data.get() + c.used);
  return out;
}

}  // namespace render
