/*
 * Reports the host version: the SystemVersion defaults unless a test has stored an override,
 * packed into one atomic word, which GetVersion reshapes into its DWORD.
 */
#include "platform/base/version.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<std::uint32_t> g_override{0};  // 0: none; else 1 | major<<8 | minor<<16 | nt<<24
}

SystemVersion CurrentVersion() {
  std::uint32_t o = g_override.load();
  if (!o) return SystemVersion{};
  return SystemVersion{static_cast<BYTE>(o >> 8), static_cast<BYTE>(o >> 16), ((o >> 24) & 1) != 0};
}

void SetVersionForTesting(const SystemVersion& v) {
  // Bit 0 keeps an override of 0.0 non-NT apart from no override at all.
  g_override.store(1u | (std::uint32_t{v.major} << 8) | (std::uint32_t{v.minor} << 16) |
                   (std::uint32_t{v.nt_family} << 24));
}

void ResetVersionForTesting() { g_override.store(0); }

}  // namespace platform

extern "C" DWORD GetVersion() {
  platform::SystemVersion v = platform::CurrentVersion();
  DWORD word = v.major | (DWORD{v.minor} << 8);
  // The default 6.1 NT gives 0x00000106.
  if (!v.nt_family) word |= 0x80000000u;
  return word;
}
