/*
 * Turns an execute record into a program start. A bad record, a verb other than "open" or a
 * working directory is refused with ERROR_INVALID_PARAMETER. Otherwise the parameter text is split
 * into arguments and the file started, detached unless the caller asked to keep the process id.
 */
#include "platform/shell/execute.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/shell/shell.h"

extern "C" BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info) {
  if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOA) || !info->lpFile ||
      (info->lpVerb && std::strcmp(info->lpVerb, "open") != 0) || info->lpDirectory) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool keep = (info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0;
  // Cleared first, so a failed start leaves 0.
  info->hProcess = 0;
  const std::vector<std::string> args =
      platform::shell::SplitCommandLine(info->lpParameters ? info->lpParameters : "");
  platform::shell::StartOptions options;
  options.detached = !keep;
  const pid_t pid = platform::shell::StartProgram(info->lpFile, args, options);
  // A failed start returns FALSE without setting the last error here.
  if (pid <= 0) return FALSE;
  if (keep) info->hProcess = pid;
  return TRUE;
}
