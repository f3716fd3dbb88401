// sim:SOCKET — the device model's Unix socket. Printer data and the device
// id query travel in frames (sim_frame.h); data that arrives while waiting
// for the id is kept for the next read.
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/errors.h"
#include "platform/ports/connection.h"
#include "platform/ports/ports.h"
#include "platform/ports/sim_frame.h"
#include "platform/ports/unique_fd.h"

namespace platform::ports {
namespace {

// How long DeviceId waits in all for the id frame after sending its query.
constexpr int kDeviceIdTimeoutMs = 3000;

class SimConnection final : public Connection {
 public:
  explicit SimConnection(UniqueFd fd) : fd_(std::move(fd)) {}

  IoResult Write(std::span<const std::uint8_t> bytes) override {
    IoResult r;
    while (r.bytes < bytes.size()) {
      // Each frame carries at most 65536 payload bytes: 150000 bytes go as 65536, 65536 and 18928.
      auto chunk = bytes.subspan(r.bytes, std::min(kMaxFramePayload, bytes.size() - r.bytes));
      auto frame = EncodeFrame(FrameType::kData, chunk);
      IoResult w = WriteAll(fd_.get(), frame, kWriteTimeoutMs);
      if (w.error != 0) {
        // A frame cut in half leaves the stream unframed: the link is lost.
        if (w.bytes != 0 || w.error == ERROR_WRITE_FAULT) alive_ = false;
        // Only a time-out with nothing written stays ERROR_TIMEOUT and keeps the link. r.bytes
        // then counts just the frames sent whole, so the caller can send the rest again.
        r.error = w.error == ERROR_TIMEOUT && w.bytes == 0 ? ERROR_TIMEOUT : ERROR_WRITE_FAULT;
        return r;
      }
      // Payload bytes only, not the five header bytes, so the count matches the caller's span.
      r.bytes += chunk.size();
    }
    return r;
  }

  IoResult Read(std::span<std::uint8_t> buffer) override {
    // Queued data is handed out without waiting. A Pump that gets nothing, or only non-data
    // frames, ends in success with 0 bytes.
    if (inbox_.empty()) {
      DWORD err = Pump(kReadPollMs);
      if (err != 0) return {0, err};
    }
    // What does not fit stays at the front of the inbox for the next read.
    std::size_t n = std::min(buffer.size(), inbox_.size());
    std::copy_n(inbox_.begin(), n, buffer.begin());
    inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<std::ptrdiff_t>(n));
    return {n, 0};
  }

  DWORD DeviceId(std::string& id) override {
    auto query = EncodeFrame(FrameType::kDeviceIdQuery, {});
    if (WriteAll(fd_.get(), query, kWriteTimeoutMs).error != 0) {
      alive_ = false;
      return ERROR_WRITE_FAULT;
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kDeviceIdTimeoutMs);
    while (!device_id_) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      // The deadline is checked before each Pump, and each Pump waits only the time left, so
      // several partial reads still share the 3000 ms.
      if (left.count() <= 0) return ERROR_TIMEOUT;
      if (DWORD err = Pump(static_cast<int>(left.count())); err != 0) return err;
    }
    id = std::move(*device_id_);
    // Cleared so the next query waits for a fresh answer.
    device_id_.reset();
    return 0;
  }

  void DocumentStarts(std::uint32_t job) override {
    const std::string id = std::to_string(job);
    // Job 42 gives payload "42" and the frame 'J', 0, 0, 0, 2, '4', '2'.
    auto frame = EncodeFrame(
        FrameType::kJob, std::span(reinterpret_cast<const std::uint8_t*>(id.data()), id.size()));
    if (WriteAll(fd_.get(), frame, kWriteTimeoutMs).error != 0) alive_ = false;
  }

  bool Alive() const override { return alive_; }

 private:
  // Reads once (waiting up to timeout_ms) and sorts the frames that
  // completed into the data inbox and the device id slot.
  DWORD Pump(int timeout_ms) {
    // Frames longer than this buffer are completed over several Pumps inside the decoder.
    std::uint8_t raw[4096];
    IoResult r = ReadSome(fd_.get(), raw, timeout_ms);
    if (r.error != 0) {
      alive_ = false;
      return r.error;
    }
    decoder_.Feed(std::span(raw, r.bytes));
    // Frames of other types (query, job) are dropped, and a later id frame replaces an earlier
    // one.
    while (auto frame = decoder_.Next()) {
      if (frame->type == FrameType::kData) {
        inbox_.insert(inbox_.end(), frame->payload.begin(), frame->payload.end());
      } else if (frame->type == FrameType::kDeviceId) {
        device_id_.emplace(frame->payload.begin(), frame->payload.end());
      }
    }
    // Checked after the drain, so whole frames decoded before the bad header are still kept.
    if (decoder_.failed()) {
      alive_ = false;
      return ERROR_READ_FAULT;
    }
    return 0;
  }

  UniqueFd fd_;
  FrameDecoder decoder_;
  std::deque<std::uint8_t> inbox_;
  std::optional<std::string> device_id_;
  bool alive_ = true;
};

}  // namespace

std::unique_ptr<Connection> ConnectSim(std::string_view address, DWORD& error) {
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  // The path plus its terminating NUL must fit in sun_path; sa is zeroed, so the copied path ends
  // in a NUL.
  if (address.empty() || address.size() >= sizeof sa.sun_path) {
    error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  std::memcpy(sa.sun_path, address.data(), address.size());
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // The connect blocks; only the connected socket is switched to non-blocking, for the poll-based
  // reads and writes.
  if (!fd || ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
      !SetNonBlocking(fd.get())) {
    error = ERROR_DEVICE_NOT_CONNECTED;
    return nullptr;
  }
  return std::make_unique<SimConnection>(std::move(fd));
}

}  // namespace platform::ports
