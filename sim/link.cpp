/*
 * Link carries bytes between one host connection and the printer. Pump reads whatever is ready
 * once. Raw links pass the bytes on as they are. Framed links go through the frame decoder, which
 * sorts frames into printer data, device-id queries and job markers; each job is located by its
 * offset in the data gathered by that Pump. On framed links, Send splits outgoing data into data
 * frames of at most kMaxFramePayload bytes each.
 */
#include "sim/link.h"

#include "platform/ports/fd_io.h"

namespace sim {
namespace {

// A host that stops reading must not stall the printer for long.
constexpr int kSendTimeoutMs = 2000;

// A job frame's decimal id; 0 (no job) for anything else.
std::uint32_t JobId(const std::vector<std::uint8_t>& payload) {
  // Accumulated in 64 bits. Nine digits at most, 999999999, always fits in 32 bits: "0042" gives
  // 42, while "", "4a" or ten digits give 0.
  std::uint64_t id = 0;
  if (payload.empty() || payload.size() > 9) return 0;
  for (std::uint8_t c : payload) {
    if (c < '0' || c > '9') return 0;
    id = id * 10 + (c - '0');
  }
  return static_cast<std::uint32_t>(id);
}

}  // namespace

Link::Input Link::Pump() {
  Input in;
  std::uint8_t buf[8192];
  // A zero wait reads only what has already arrived.
  auto r = platform::ports::ReadSome(fd_.get(), buf, 0);
  if (r.error != 0) {
    in.closed = true;
    return in;
  }
  if (kind_ == Kind::kRaw) {
    in.data.assign(buf, buf + r.bytes);
    return in;
  }
  decoder_.Feed(std::span(buf, r.bytes));
  while (auto f = decoder_.Next()) {
    if (f->type == platform::ports::FrameType::kData) {
      in.data.insert(in.data.end(), f->payload.begin(), f->payload.end());
    } else if (f->type == platform::ports::FrameType::kDeviceIdQuery) {
      in.device_id_query = true;
    } else if (f->type == platform::ports::FrameType::kJob) {
      // The offset is the size of data so far, so the job's bytes start at that index of this
      // Input's data.
      in.jobs.emplace_back(in.data.size(), JobId(f->payload));
    }
  }
  // A framing failure closes the link, but frames decoded earlier in this call are still returned.
  in.closed = decoder_.failed();
  return in;
}

bool Link::Send(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return true;
  if (kind_ == Kind::kRaw) {
    return platform::ports::WriteAll(fd_.get(), bytes, kSendTimeoutMs).error == 0;
  }
  // Sending stops at the first failed write; the chunks before it have already gone out.
  for (std::size_t at = 0; at < bytes.size(); at += platform::ports::kMaxFramePayload) {
    auto chunk = bytes.subspan(at, std::min(platform::ports::kMaxFramePayload, bytes.size() - at));
    auto frame = platform::ports::EncodeFrame(platform::ports::FrameType::kData, chunk);
    if (platform::ports::WriteAll(fd_.get(), frame, kSendTimeoutMs).error != 0) return false;
  }
  return true;
}

bool Link::SendDeviceId(const std::string& id) {
  auto frame = platform::ports::EncodeFrame(
      platform::ports::FrameType::kDeviceId,
      std::span(reinterpret_cast<const std::uint8_t*>(id.data()), id.size()));
  return platform::ports::WriteAll(fd_.get(), frame, kSendTimeoutMs).error == 0;
}

}  // namespace sim
