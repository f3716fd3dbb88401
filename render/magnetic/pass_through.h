// The pass-through escape: a 16-bit count and that many bytes, which are
// either track text ("~" and a digit), a state request the printer needs
// no data for, or printer commands kept for the card's magnetic block.
#pragma once

#include <cstdint>
#include <span>

namespace render {

enum class PassThroughAction : std::uint8_t {
  Refuse,   // malformed input: result -1, last error ERROR_INVALID_DATA, nothing kept
  Done,     // handled here (ignored request or track text stored)
  NotKept,  // no pass-through stream: result 0
  Append,   // append data to the pass-through stream; result -1 if that fails
};

struct PassThroughResult {
  std::int32_t result = -1;
  PassThroughAction action = PassThroughAction::Refuse;
  std::span<const std::uint8_t> data;  // for Append: the bytes to keep
};

// Decides what one escape input does. tracks: the magnetic-track pool when
// the encoder is present (modelCaps 0x8000), else empty. havePassThrough:
// the pass-through stream exists. Track text is stored here.
PassThroughResult HandlePassThrough(std::span<const std::uint8_t> input,
                                    std::span<std::uint8_t> tracks, bool havePassThrough);

}  // namespace render
