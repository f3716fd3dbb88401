#include "install/install_lock.h"

#include "platform/base/errors.h"
#include "platform/base/sync.h"

namespace install {
namespace {

// Long enough for another install's profile utility to end (its dialog
// waits for the user), short enough that a stuck one is reported.
constexpr DWORD kWaitMs = 10 * 60 * 1000;

}  // namespace

InstallLock::InstallLock() {
  mutex_ = CreateMutexA(nullptr, FALSE, "Orvane.Install");
  if (!mutex_) {
    error_ = "cannot create the install lock";
    return;
  }
  const DWORD waited = WaitForSingleObject(mutex_, kWaitMs);
  held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  if (!held_) error_ = "another install of this state directory is still running";
}

InstallLock::~InstallLock() {
  if (held_) ReleaseMutex(mutex_);
  if (mutex_) CloseHandle(mutex_);
}

}  // namespace install
