// Facts about the host system version that several components branch on.
#pragma once

#include "platform/base/types.h"

extern "C" {
// Low byte: major version; second byte: minor version; top bit set only on
// the old consumer family (never here unless a test says so).
DWORD GetVersion();
}

namespace platform {

struct SystemVersion {
  BYTE major = 6;
  BYTE minor = 1;
  bool nt_family = true;
};

SystemVersion CurrentVersion();
// Test hook: pretend to be another system version until reset.
void SetVersionForTesting(const SystemVersion& version);
void ResetVersionForTesting();

}  // namespace platform
