// Explicit little- and big-endian access to byte records. Records from outside
// are never cast to structs; they are read field by field through these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

inline std::uint16_t LoadLE16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadLE32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint32_t LoadBE32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
inline void StoreLE16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreLE32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void StoreBE32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// A bounds-checked reader over a byte range. Every read checks that the field
// lies inside the range; a failed read sets ok() to false and yields 0, so a
// parser can read a whole record and check once.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Has(std::size_t offset, std::size_t size) const {
    return offset <= bytes_.size() && size <= bytes_.size() - offset;
  }
  std::uint16_t LE16(std::size_t offset) {
    return Has(offset, 2) ? LoadLE16(bytes_.data() + offset) : Miss();
  }
  std::uint32_t LE32(std::size_t offset) {
    return Has(offset, 4) ? LoadLE32(bytes_.data() + offset) : Miss();
  }
  std::int32_t LE32s(std::size_t offset) { return static_cast<std::int32_t>(LE32(offset)); }
  std::uint32_t BE32(std::size_t offset) {
    return Has(offset, 4) ? LoadBE32(bytes_.data() + offset) : Miss();
  }
  std::size_t size() const { return bytes_.size(); }
  bool ok() const { return ok_; }

 private:
  std::uint8_t Miss() {
    ok_ = false;
    return 0;
  }
  std::span<const std::uint8_t> bytes_;
  bool ok_ = true;
};

}  // namespace platform
