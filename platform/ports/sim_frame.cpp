/*
 * Turns a type and payload into one frame buffer, and back again: Feed appends arrived bytes to a
 * pending buffer, and each Next call takes one whole frame off its front. A bad header leaves the
 * decoder failed, and it drops all later input.
 */
#include "platform/ports/sim_frame.h"

#include <algorithm>

#include "platform/base/byte_order.h"

namespace platform::ports {
namespace {

bool KnownType(std::uint8_t t) {
  return t == static_cast<std::uint8_t>(FrameType::kData) ||
         t == static_cast<std::uint8_t>(FrameType::kDeviceIdQuery) ||
         t == static_cast<std::uint8_t>(FrameType::kDeviceId) ||
         t == static_cast<std::uint8_t>(FrameType::kJob);
}

}  // namespace

std::vector<std::uint8_t> EncodeFrame(FrameType type, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> out(kFrameHeaderSize + payload.size());
  out[0] = static_cast<std::uint8_t>(type);
  StoreBE32(out.data() + 1, static_cast<std::uint32_t>(payload.size()));
  std::copy(payload.begin(), payload.end(), out.begin() + kFrameHeaderSize);
  return out;
}

void FrameDecoder::Feed(std::span<const std::uint8_t> bytes) {
  if (!failed_) pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

std::optional<Frame> FrameDecoder::Next() {
  if (failed_ || pending_.size() < kFrameHeaderSize) return std::nullopt;
  const std::uint32_t length = LoadBE32(pending_.data() + 1);
  // The header is judged as soon as its five bytes are in, so a length over 65536 fails before any
  // of its payload is buffered.
  if (!KnownType(pending_[0]) || length > kMaxFramePayload) {
    failed_ = true;
    pending_.clear();
    return std::nullopt;
  }
  // E.g. length 3 with 6 bytes pending gives one payload byte so far, so Next waits for more.
  if (pending_.size() - kFrameHeaderSize < length) return std::nullopt;
  Frame f;
  f.type = static_cast<FrameType>(pending_[0]);
  f.payload.assign(pending_.begin() + kFrameHeaderSize,
                   pending_.begin() + kFrameHeaderSize + length);
  // Only this frame is removed; bytes of the frames behind it stay for the next call.
  pending_.erase(pending_.begin(), pending_.begin() + kFrameHeaderSize + length);
  return f;
}

}  // namespace platform::ports
