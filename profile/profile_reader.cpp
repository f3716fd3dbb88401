#include "profile/profile_reader.h"

#include <algorithm>

#include "platform/base/byte_order.h"
#include "profile/profile_header.h"

namespace orvane {

ProfileContents SplitProfile(std::span<const std::uint8_t> file) {
  ProfileContents contents;
  CProfileHeader header;
  std::size_t head = std::min(file.size(), CProfileHeader::kSize);
  std::copy_n(file.begin(), head, header.bytes().begin());
  contents.has_header = head == CProfileHeader::kSize && header.ValidateHeader();
  contents.record = contents.has_header ? file.subspan(CProfileHeader::kSize) : file;
  // The flag is read where it lies in the file; in a bare record those bytes
  // belong to the device name, so only the value 1 picks the wide form.
  contents.wide = file.size() >= 8 && platform::LoadLE32(file.data() + 4) == 1;
  return contents;
}

}  // namespace orvane
