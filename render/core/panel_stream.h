// A growable byte stream of 64 KiB chunks holding one panel's encoded data
// (or the pass-through data) of the card being built. Appending never moves
// earlier bytes; reading walks the chunks in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "render/raster/record.h"

namespace render {

inline constexpr std::size_t kPanelStreamElementSize = 556;  // pool element size
inline constexpr std::size_t kChunkCapacity = 65532;

class PanelStream final : public ByteSink {
 public:
  PanelStream();  // allocates the first chunk
  PanelStream(PanelStream&&) = default;
  PanelStream& operator=(PanelStream&&) = default;

  // Copies bytes at the end; false (stream unchanged) when memory runs out.
  bool Append(std::span<const std::uint8_t> bytes) override;
  std::size_t length() const { return length_; }
  bool empty() const { return length_ == 0; }

  void Rewind();
  // The longest contiguous unread run (at most to the end of its chunk);
  // empty at the end.
  std::span<const std::uint8_t> NextBlock();

  // Frees every chunk after the first and empties the stream.
  void Reset();

  // The whole content, for tests and small streams.
  std::vector<std::uint8_t> Bytes() const;

 private:
  struct Chunk {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t used = 0;
  };
  std::vector<Chunk> chunks_;
  std::size_t length_ = 0;
  std::size_t readChunk_ = 0;
};

}  // namespace render
