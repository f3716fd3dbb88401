// libFuzzer target: any bytes as a profile file.
#include <cstddef>
#include <cstdint>

#include "fuzz/profile/profile_reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  profile_check::CheckProfile(std::span<const std::uint8_t>(data, size));
  return 0;
}
