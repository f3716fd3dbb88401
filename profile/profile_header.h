// The 48-byte header of a profile file: signature "TPVK" at 0 and 44, the
// wide-form flag at 4, the written-on-NT flag at 8 and the driver name at 12
// (32 bytes, for information only). All integers little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "profile/profile_file.h"

class CProfileHeader {
 public:
  static constexpr std::size_t kSize = 48;
  static constexpr std::uint32_t kSignature = 0x4B565054;  // "TPVK"
  static constexpr std::size_t kDriverNameBytes = 32;

  CProfileHeader() = default;
  virtual ~CProfileHeader() = default;

  // Signature at both ends, narrow form, the system family and at most 31
  // characters of the driver name with a terminator.
  virtual void InitializeHeader(std::string_view driver_name);
  // Both signatures in place; nothing else is checked.
  virtual bool ValidateHeader() const;

  // Writes the 48 bytes at offset 0. Reports failure so the caller can end
  // with the file's error.
  bool WriteProfileHeader(orvane::ProfileFile& file) const;
  // Reads 48 bytes from offset 0; true only for a full, valid header.
  bool ReadProfileHeader(orvane::ProfileFile& file);

  bool WideForm() const;
  std::string_view DriverName() const;
  const std::array<std::uint8_t, kSize>& bytes() const { return bytes_; }
  std::array<std::uint8_t, kSize>& bytes() { return bytes_; }

 private:
  std::array<std::uint8_t, kSize> bytes_{};
};
