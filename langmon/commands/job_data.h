// The job data as the monitor sees it: block headers (ESC "_" "0" "0" and a
// big-endian length) around the driver's commands and 386-byte line records.
// The job object works out how much of each spooler buffer may go to the
// port now, shifting every print line on the way, and carries a header, line
// or command cut by a buffer boundary over to the next buffer.
#pragma once

#include <array>
#include <memory>

#include "langmon/commands/data.h"

namespace langmon {

class CPacket {
 public:
  virtual ~CPacket();
  // Reads a block header at the start of bytes. False when the bytes are no
  // header; true with *header_bytes raised by 8 when one was taken, or left
  // alone when more bytes are needed to tell.
  virtual bool ParseHeader(const std::uint8_t* bytes, std::size_t count,
                           std::size_t* header_bytes) = 0;

  // Payload bytes still expected from the current block.
  std::uint32_t remaining = 0;
};

class CPacketOrv : public CPacket {
 public:
  bool ParseHeader(const std::uint8_t* bytes, std::size_t count,
                   std::size_t* header_bytes) override;
};

class CDataPrintJob : public CData {
 public:
  enum Framing { kUnknown = 0, kPackets = 1, kRaw = 2 };
  static constexpr std::size_t kCarrySize = 1024;

  explicit CDataPrintJob(std::unique_ptr<CPacket> packet);

  // The bytes still to be written for the buffer in hand.
  std::span<const std::uint8_t> BuildCommand() override;
  // Resets the job state for a new document.
  bool Prepare(platform::WStringView full_value_name) override;
  std::uint32_t GetResponseDelay() override;
  void OnWritten(std::size_t count) override;
  int GetReadMethod() override;
  bool FormatText() override;
  // Accepts a new spooler buffer when nothing is pending.
  bool StoreText(const std::uint8_t* bytes, std::size_t length) override;

  virtual bool IsAtPacketBoundary() const;
  virtual bool HasEnded() const;
  // How many of count payload bytes can be sent now; the base sends all.
  virtual std::size_t ScanPayload(std::uint8_t* bytes, std::size_t count);

  // Hands a spooler buffer to the job; the job may change the bytes it
  // reports consumed (lines are shifted in place).
  bool TakeBuffer(std::span<std::uint8_t> buffer);
  std::size_t send_count() const { return send_count_; }
  // The caller bytes the buffer in hand has used up; reading resets it.
  std::size_t TakeConsumed();
  // Bytes carried at the end of the document (an incomplete header, line or
  // command); they go to the port as they are.
  std::span<const std::uint8_t> TakeCarried();
  Framing framing() const { return framing_; }

 protected:
  std::uint32_t remaining() const { return packet_->remaining; }

 private:
  std::size_t Sendable(std::uint8_t* bytes, std::size_t count);
  void Accept(std::uint8_t* bytes, std::size_t length);

  std::unique_ptr<CPacket> packet_;
  std::span<std::uint8_t> buffer_;
  const std::uint8_t* send_ptr_ = nullptr;
  std::size_t send_count_ = 0;
  std::array<std::uint8_t, kCarrySize> carry_{};
  std::size_t carry_begin_ = 0;
  std::size_t carry_count_ = 0;
  std::size_t consumed_ = 0;
  Framing framing_ = kUnknown;
};

class CDataPrintJobOrv : public CDataPrintJob {
 public:
  enum ScanState {
    kCommands = 0,
    kLineData = 1,
    kLineOrCommand = 2,
    kAfterRibbon = 3,
    kAfterCardEnd = 4,
    kAfterCardStart = 5,
    // A panel start whose first line record has not arrived yet.
    kPanelStart = 6,
    // The rest of a block too short for what it started; passed unread.
    kBlockTail = 7,
  };

  CDataPrintJobOrv();
  bool Prepare(platform::WStringView full_value_name) override;
  bool HasEnded() const override;
  std::size_t ScanPayload(std::uint8_t* bytes, std::size_t count) override;

  void set_line_shift(std::int32_t dots) { line_shift_ = dots; }
  std::int32_t line_shift() const { return line_shift_; }
  int scan_state() const { return state_; }

 private:
  std::int32_t line_shift_ = 0;
  int state_ = kCommands;
};

}  // namespace langmon
