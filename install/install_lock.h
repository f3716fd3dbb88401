// One install at a time per state directory: two `orvane install` runs (or
// an install and an uninstall) would otherwise interleave their steps on the
// same printer, port and profile file. The lock is a named mutex, so a
// killed installer's lock is free at once.
#pragma once

#include <string>

#include "platform/base/types.h"

namespace install {

class InstallLock {
 public:
  // Waits for another install to end. Ownership nests within a thread, so
  // the installer's own steps can take it again.
  InstallLock();
  ~InstallLock();
  InstallLock(const InstallLock&) = delete;
  InstallLock& operator=(const InstallLock&) = delete;

  // False when the lock could not be had; error() says why.
  bool held() const { return held_; }
  const std::string& error() const { return error_; }

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
  std::string error_;
};

}  // namespace install
