// Why an operation failed, in the words a Linux user knows ("permission
// denied", "no such file or directory"), for command-line programs. The host
// texts of ErrorText stay with the dialogs, which show them as the host does.
#pragma once

#include <string>

#include "platform/base/types.h"

namespace platform {

std::string ErrorReason(DWORD code);

}  // namespace platform
