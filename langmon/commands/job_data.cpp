/*
 * Streams print job data to the port in the caller's buffers while following block framing, and
 * for one printer family also rewrites line data in place. CDataPrintJob decides how much of each
 * buffer can go. It sends in place when it can; otherwise it uses a small carry store that gathers
 * headers and records split across buffers. CPacket tracks how much of the current block is left.
 * CDataPrintJobOrv scans each block's payload as a state machine, shifting line records by
 * line_shift_ and noting card start and end. Per buffer, TakeBuffer hands in the bytes,
 * BuildCommand and OnWritten drain the sendable part, and TakeConsumed and TakeCarried report what
 * was used.
 */
#include "langmon/commands/job_data.h"

#include <algorithm>
#include <cstring>

#include "common/protocol/command_prefix.h"
#include "langmon/protocol/line_shift.h"
#include "platform/base/byte_order.h"

namespace langmon {
namespace {

using common::protocol::kBlockHeaderSize;
using common::protocol::kBlockIntroducer;
using common::protocol::kCommandPrefix;
constexpr std::uint8_t kLineMarker = 0x8C;

bool IsCommand(const std::uint8_t* p) {
  return std::equal(std::begin(kCommandPrefix), std::end(kCommandPrefix), p);
}

}  // namespace

CPacket::~CPacket() = default;

bool CPacketOrv::ParseHeader(const std::uint8_t* bytes, std::size_t count,
                             std::size_t* header_bytes) {
  // Too few bytes to judge returns true with header_bytes unchanged, which makes Sendable wait. A
  // wrong introducer returns false, which turns the job raw.
  if (count < 2) return true;
  if (bytes[0] != kBlockIntroducer[0] || bytes[1] != kBlockIntroducer[1]) return false;
  if (count < kBlockHeaderSize) return true;
  // The block length is big-endian at offset 4, so bytes 00 00 01 00 give 256.
  remaining = platform::LoadBE32(bytes + 4);
  *header_bytes += kBlockHeaderSize;
  return true;
}

// ---- CDataPrintJob ------------------------------------------------------------

CDataPrintJob::CDataPrintJob(std::unique_ptr<CPacket> packet) : packet_(std::move(packet)) {}

// The span is whatever OnWritten has not yet advanced past.
std::span<const std::uint8_t> CDataPrintJob::BuildCommand() { return {send_ptr_, send_count_}; }

bool CDataPrintJob::Prepare(platform::WStringView full_value_name) {
  CData::Prepare(full_value_name);
  // Resets everything for a new job. Framing stays unknown until the first header is seen.
  buffer_ = {};
  send_ptr_ = nullptr;
  send_count_ = 0;
  consumed_ = 0;
  carry_begin_ = 0;
  carry_count_ = 0;
  framing_ = kUnknown;
  packet_->remaining = 0;
  return true;
}

// Job data goes out as fast as the port takes it.
std::uint32_t CDataPrintJob::GetResponseDelay() { return 0; }

int CDataPrintJob::GetReadMethod() { return kReadNone; }

void CDataPrintJob::OnWritten(std::size_t count) {
  // Clamped so that an over-reported count cannot move past the pending bytes.
  count = std::min(count, send_count_);
  send_ptr_ += count;
  send_count_ -= count;
}

bool CDataPrintJob::FormatText() { return true; }

bool CDataPrintJob::TakeBuffer(std::span<std::uint8_t> buffer) {
  buffer_ = buffer;
  const bool taken = TakeResponse(buffer.data(), buffer.size());
  buffer_ = {};
  return taken;
}

bool CDataPrintJob::StoreText(const std::uint8_t* bytes, std::size_t length) {
  // Only a buffer handed in through TakeBuffer may be shifted in place.
  if (send_count_ > 0 || consumed_ > 0 || bytes != buffer_.data() || length != buffer_.size()) {
    // The bytes are also refused while an earlier buffer still has bytes to send or a consumed
    // count not yet taken.
    return false;
  }
  Accept(buffer_.data(), length);
  return true;
}

void CDataPrintJob::Accept(std::uint8_t* bytes, std::size_t length) {
  if (carry_count_ == 0) {
    // With nothing carried, the buffer is sent in place when it yields anything. Otherwise up to
    // kCarrySize of its bytes are copied and counted as consumed, e.g. one byte of a split header.
    const std::size_t n = Sendable(bytes, length);
    if (n > 0) {
      send_ptr_ = bytes;
      send_count_ = n;
      consumed_ = n;
      return;
    }
    const std::size_t m = std::min(length, kCarrySize);
    std::memcpy(carry_.data(), bytes, m);
    carry_begin_ = 0;
    carry_count_ = m;
    consumed_ = m;
    return;
  }
  if (carry_begin_ > 0) {
    // Carried bytes left after a partial send move to the front, so new bytes can be appended
    // behind them.
    std::memmove(carry_.data(), carry_.data() + carry_begin_, carry_count_);
    carry_begin_ = 0;
  }
  const std::size_t c = carry_count_;
  // Only what fits is copied; the rest of the buffer is left for a later call.
  const std::size_t m = std::min(length, kCarrySize - c);
  std::memcpy(carry_.data() + c, bytes, m);
  std::size_t n = Sendable(carry_.data(), c + m);
  if (n == 0 && c == kCarrySize) {
    // A full carry store that still yields nothing cannot be a stream this
    // monitor understands; pass the rest on untouched instead of losing it.
    framing_ = kRaw;
    n = c;
  }
  // Still too short, so everything copied stays carried and counts as consumed.
  if (n == 0) {
    carry_count_ = c + m;
    consumed_ = m;
    return;
  }
  send_ptr_ = carry_.data();
  send_count_ = n;
  // Example: with 3 carried, 10 copied and 8 sendable, 5 buffer bytes are used. The other 5 copied
  // bytes leave the carry store and stay unconsumed in the buffer.
  if (n >= c) {
    consumed_ = n - c;
    carry_count_ = 0;
  } else {
    // The sendable part ends inside bytes carried from before: none of this
    // buffer is used, and the unsent carried bytes stay for the next one.
    consumed_ = 0;
    carry_begin_ = n;
    carry_count_ = c - n;
  }
}

std::size_t CDataPrintJob::Sendable(std::uint8_t* bytes, std::size_t count) {
  // Raw framing sends everything as it comes.
  if (framing_ == kRaw) return count;
  std::size_t sendable = 0;
  // At a block boundary, a header must be parsed first. Its bytes count as sendable, and an
  // incomplete header gives 0 so the caller waits.
  if (packet_->remaining == 0) {
    if (!packet_->ParseHeader(bytes, count, &sendable)) {
      framing_ = kRaw;
      return count;
    }
    if (sendable == 0) return 0;
    framing_ = kPackets;
  }
  // At most one header and one block's payload are handled per call. The scan sees no more than
  // the block's remainder: with 100 left and 40 bytes in hand, a full scan takes 40 and leaves 60.
  if (packet_->remaining > 0 && sendable < count) {
    const std::size_t k = std::min<std::size_t>(packet_->remaining, count - sendable);
    const std::size_t e = std::min(ScanPayload(bytes + sendable, k), k);
    packet_->remaining -= static_cast<std::uint32_t>(e);
    sendable += e;
  }
  return sendable;
}

// The base scan accepts every byte offered.
std::size_t CDataPrintJob::ScanPayload(std::uint8_t*, std::size_t count) { return count; }

bool CDataPrintJob::IsAtPacketBoundary() const {
  return packet_->remaining == 0 && framing_ != kRaw;
}

bool CDataPrintJob::HasEnded() const { return false; }

std::size_t CDataPrintJob::TakeConsumed() {
  const std::size_t n = consumed_;
  consumed_ = 0;
  return n;
}

std::span<const std::uint8_t> CDataPrintJob::TakeCarried() {
  // The span points into carry_, so it is meaningful only until the carry store is refilled.
  std::span<const std::uint8_t> out(carry_.data() + carry_begin_, carry_count_);
  carry_begin_ = 0;
  carry_count_ = 0;
  return out;
}

// ---- CDataPrintJobOrv ---------------------------------------------------------

CDataPrintJobOrv::CDataPrintJobOrv() : CDataPrintJob(std::make_unique<CPacketOrv>()) {}

bool CDataPrintJobOrv::Prepare(platform::WStringView full_value_name) {
  // Each job starts out scanning for commands.
  state_ = kCommands;
  return CDataPrintJob::Prepare(full_value_name);
}

bool CDataPrintJobOrv::HasEnded() const { return state_ == kAfterCardEnd; }

std::size_t CDataPrintJobOrv::ScanPayload(std::uint8_t* bytes, std::size_t count) {
  const std::size_t block_left = remaining();  // as it was when the scan began
  std::size_t pos = 0;
  // A step that needs more bytes than are in hand waits for the next buffer
  // when the block still holds them; when even the block is too short, no
  // buffer will ever complete it and the rest of the block passes unread.
  auto wait_or_tail = [&](std::size_t need) {
    // The count need is measured from pos. Returning pos leaves the partial step unscanned, so
    // Sendable sends only what came before it, and the step is retried with the next buffer.
    if (pos + need <= block_left) return true;
    state_ = kBlockTail;
    return false;
  };
  while (pos < count) {
    const std::size_t left = count - pos;
    std::uint8_t* p = bytes + pos;
    switch (state_) {
      case kLineData:
        if (left < kLineBytes) {
          if (wait_or_tail(kLineBytes)) return pos;
          break;
        }
        // A full line is shifted in place by line_shift_, after which a marker may start another
        // line.
        ShiftLine(std::span<std::uint8_t, kLineBytes>(p, kLineBytes), line_shift_);
        pos += kLineBytes;
        state_ = kLineOrCommand;
        break;
      case kLineOrCommand:
        // Any byte other than the marker ends the line records without being consumed, and is then
        // read as a command.
        if (p[0] != kLineMarker) {
          state_ = kCommands;
          break;
        }
        if (left < 2) {
          if (wait_or_tail(2)) return pos;
          break;
        }
        // A line record is the marker plus one more byte, followed by kLineBytes of line data.
        pos += 2;
        state_ = kLineData;
        break;
      case kPanelStart: {
        // Panel bytes before the first marker pass unread. Without a marker in this buffer, all of
        // it passes, and the search goes on in the next buffer.
        const void* hit = std::memchr(p, kLineMarker, left);
        if (!hit) {
          pos = count;
          break;
        }
        pos = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes);
        state_ = kLineOrCommand;
        break;
      }
      case kBlockTail:
        pos = count;
        // The tail ends when this scan reaches the block's end, since count never exceeds what the
        // block has left.
        if (count == block_left) state_ = kCommands;
        break;
      default:
        // Fewer than 4 block bytes cannot hold a command, so they pass unread.
        if (block_left < 4) {
          pos += std::min(block_left, left);
          break;
        }
        // A possible command split across buffers waits for the next buffer.
        if (left < 4) return pos;
        // Bytes outside a command are skipped one at a time.
        if (!IsCommand(p)) {
          state_ = kCommands;
          pos += 1;
          break;
        }
        // The byte at offset 3 chooses the command; unknown commands pass as 4 bytes.
        switch (p[3]) {
          case 'C': {
            const void* hit = std::memchr(p + 4, kLineMarker, left - 4);
            if (hit) {
              pos = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - bytes);
              state_ = kLineOrCommand;
            } else {
              // The panel's first record lies in a later buffer; the command
              // itself passes unchanged meanwhile.
              pos = count;
              state_ = kPanelStart;
            }
            break;
          }
          // Returning here ends the scan right after this command. The sendable span stops there,
          // and the rest is scanned on a later call.
          case 'J': state_ = kAfterRibbon; return pos + 4;
          case 'X':
            if (left < 5) {
              if (wait_or_tail(5)) return pos;
              break;
            }
            // Only a fifth byte of 'Z' marks a card start; the five bytes pass either way.
            if (p[4] == 'Z') state_ = kAfterCardStart;
            pos += 5;
            break;
          case 'j':
            // From here on, HasEnded reports true.
            state_ = kAfterCardEnd;
            pos += 4;
            break;
          case 'm': {
            // Until 7 bytes are in hand, only 7 are asked for. After that, the byte at offset 6
            // adds its count, so 10 gives 17 bytes.
            const std::size_t need = left < 7 ? 7 : std::size_t{p[6]} + 7;
            if (left < need) {
              if (wait_or_tail(need)) return pos;
              break;
            }
            pos += need;
            break;
          }
          default: pos += 4;
        }
    }
  }
  return pos;
}

}  // namespace langmon
