/*
 * Keeps the header in one 48-byte array. InitializeHeader fills it, WriteProfileHeader and
 * ReadProfileHeader move it to and from offset 0 of a ProfileFile, and the accessors decode it in
 * place.
 */
#include "profile/profile_header.h"

#include <algorithm>
#include <cstring>

#include "platform/base/byte_order.h"
#include "platform/base/version.h"

namespace {
constexpr std::size_t kWideFlagOffset = 4;
constexpr std::size_t kNtOffset = 8;
constexpr std::size_t kDriverNameOffset = 12;
constexpr std::size_t kTrailerOffset = 44;
}  // namespace

void CProfileHeader::InitializeHeader(std::string_view driver_name) {
  // Zeroing first leaves every unused name byte at 0, the terminator included.
  bytes_.fill(0);
  platform::StoreLE32(&bytes_[0], kSignature);
  platform::StoreLE32(&bytes_[kWideFlagOffset], 0);
  platform::StoreLE32(&bytes_[kNtOffset], platform::CurrentVersion().nt_family ? 1 : 0);
  // Capping at 31 keeps the last name byte 0; a 40-character name keeps only its first 31.
  std::size_t length = std::min(driver_name.size(), kDriverNameBytes - 1);
  std::copy_n(driver_name.begin(), length, bytes_.begin() + kDriverNameOffset);
  platform::StoreLE32(&bytes_[kTrailerOffset], kSignature);
}

bool CProfileHeader::ValidateHeader() const {
  return platform::LoadLE32(&bytes_[0]) == kSignature &&
         platform::LoadLE32(&bytes_[kTrailerOffset]) == kSignature;
}

bool CProfileHeader::WriteProfileHeader(orvane::ProfileFile& file) const {
  return file.Seek(0) && file.WriteAll(bytes_);
}

bool CProfileHeader::ReadProfileHeader(orvane::ProfileFile& file) {
  if (!file.Seek(0)) return false;
  std::size_t got = 0;
  // bytes_ is overwritten by whatever was read, even when the header then fails.
  if (!file.Read(bytes_, got)) return false;
  return got == kSize && ValidateHeader();
}

// Only exactly 1 counts as wide; any other value reads as narrow.
bool CProfileHeader::WideForm() const { return platform::LoadLE32(&bytes_[kWideFlagOffset]) == 1; }

std::string_view CProfileHeader::DriverName() const {
  const char* name = reinterpret_cast<const char*>(&bytes_[kDriverNameOffset]);
  // strnlen stops at 32 bytes, so a name that fills the field without a terminator is still
  // bounded.
  return std::string_view(name, ::strnlen(name, kDriverNameBytes));
}
