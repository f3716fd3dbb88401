// Splits the bytes the printer receives into items as they arrive: block
// headers, commands (PFX = 1B 00 02 and letters), 386-byte line records and
// the single-byte commands. Items may be cut anywhere between two reads;
// the parser keeps the unfinished tail. What it cannot read it reports and
// skips to the next ESC that starts a header or a command.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sim {

inline constexpr std::size_t kLineRecordSize = 386;
inline constexpr std::size_t kLineDataSize = 384;
inline constexpr std::uint32_t kMaxBlockLength = 64u << 20;

struct Command {
  std::string name;                // "Nr", "TE", "XZ", "A5", "m", "C", "J", "e", ...
  int a = 0, b = 0;                // numbers: TE/TF index and value, position, J code and kind,
                                   // C heat and offset, m track and density
  char panel = 0;                  // C: the panel character
  std::vector<std::uint8_t> data;  // m: the track bytes
};

class StreamSink {
 public:
  virtual ~StreamSink() = default;
  virtual void OnBlockStart(std::uint32_t length) = 0;
  virtual void OnBlockEnd() = 0;
  virtual void OnCommand(const Command& command, bool in_block) = 0;
  virtual void OnLineRecord(int repeat, std::span<const std::uint8_t> dots) = 0;
  virtual void OnSingleByte(std::uint8_t byte) = 0;  // 0x82 protective, 0x84 flip
  virtual void OnMalformed(const std::string& why) = 0;
};

class StreamParser {
 public:
  explicit StreamParser(StreamSink& sink) : sink_(sink) {}
  void Feed(std::span<const std::uint8_t> bytes);
  // Forgets everything half-parsed: the next bytes start a new stream.
  void Reset();

 private:
  enum class Step { kNeedMore, kDone, kBad };
  Step ParseOne();
  Step ParseCommand(std::size_t& used, Command& c);
  void Consume(std::size_t n);
  void Fail(const std::string& why);
  bool Resync();

  StreamSink& sink_;
  std::vector<std::uint8_t> buf_;
  std::size_t pos_ = 0;  // start of the unparsed bytes in buf_
  bool in_block_ = false;
  std::uint32_t block_left_ = 0;
  bool resyncing_ = false;
};

}  // namespace sim
