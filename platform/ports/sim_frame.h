// The framing of the device model's Unix socket (port kind "sim"): every
// message is a type byte, a 32-bit big-endian payload length and the
// payload. Printer data travels in data frames both ways; the device id is
// asked for with an empty query frame and answered with an id frame. At
// each document start the host names the job that follows in a job frame
// (its id in decimal), so the model can tell whose cards it prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::ports {

enum class FrameType : std::uint8_t {
  kData = 'D',
  kDeviceIdQuery = 'Q',
  kDeviceId = 'I',
  kJob = 'J',
};

inline constexpr std::size_t kFrameHeaderSize = 5;
inline constexpr std::size_t kMaxFramePayload = 64 * 1024;

struct Frame {
  FrameType type = FrameType::kData;
  std::vector<std::uint8_t> payload;
};

// Header and payload as one buffer. Payloads over kMaxFramePayload must be
// split by the caller.
std::vector<std::uint8_t> EncodeFrame(FrameType type, std::span<const std::uint8_t> payload);

// Collects bytes as they arrive and yields whole frames. An unknown type or
// an oversized length puts it into a failed state for good: the stream has
// lost its framing and the connection must be dropped.
class FrameDecoder {
 public:
  void Feed(std::span<const std::uint8_t> bytes);
  std::optional<Frame> Next();
  bool failed() const { return failed_; }

 private:
  std::vector<std::uint8_t> pending_;
  bool failed_ = false;
};

}  // namespace platform::ports
