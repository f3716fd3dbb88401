// The 386-byte record that carries one to 256 lines of head dots to the
// printer: 0x8C, repeat count - 1, then 384 bytes holding 768 four-bit dots
// (dot x in the low half of byte x below 384, in the high half of byte
// x - 384 from there on). Line records and overlay records share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace render {

inline constexpr std::size_t kRecordSize = 386;
inline constexpr std::size_t kRecordDataSize = 384;
inline constexpr std::uint8_t kRecordTag = 0x8C;
inline constexpr int kHeadDots = 768;
inline constexpr int kMaxRepeat = 256;  // lines one record can stand for
inline constexpr int kMaxLinePixels = 672;

using Record = std::span<std::uint8_t, kRecordSize>;
using ConstRecord = std::span<const std::uint8_t, kRecordSize>;

// Where finished records and track commands go; the driver appends them to
// a panel stream.
// Append returns false when the bytes could not be stored.
class ByteSink {
 public:
  virtual bool Append(std::span<const std::uint8_t> bytes) = 0;

 protected:
  ~ByteSink() = default;
};

// Writes tag and repeat byte 0 and clears the 384 data bytes.
inline void ClearRecord(Record record) {
  record[0] = kRecordTag;
  record[1] = 0;
  for (std::size_t i = 2; i < kRecordSize; ++i) record[i] = 0;
}

// ORs a level (0..15) into head dot x of a record's data bytes; dots outside
// the head are dropped.
inline void SetDot(std::uint8_t* data, int x, std::uint8_t level) {
  if (x < 0 || x >= kHeadDots) return;
  if (x < static_cast<int>(kRecordDataSize)) {
    data[x] = static_cast<std::uint8_t>(data[x] | level);
  } else {
    data[x - kRecordDataSize] = static_cast<std::uint8_t>(data[x - kRecordDataSize] | (level << 4));
  }
}

}  // namespace render
