// The shell's execute call, in the shape the deliverables use it: a program
// file and a parameter text. The text is split by the host's quoting rules
// and the program started with posix_spawn; no shell ever sees it.
#pragma once

#include <sys/types.h>

#include "platform/base/types.h"

inline constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
inline constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;
inline constexpr int SW_SHOWNORMAL = 1;

struct SHELLEXECUTEINFOA {
  DWORD cbSize;
  ULONG fMask;
  void* hwnd;
  const char* lpVerb;  // null or "open": run the file
  const char* lpFile;
  const char* lpParameters;
  const char* lpDirectory;  // must be null: programs start in the caller's directory
  int nShow;
  // With SEE_MASK_NOCLOSEPROCESS the started program's process id, to be
  // waited for with platform::shell::WaitForProgram; 0 otherwise. Without the
  // flag the program is detached: nobody waits for it and it leaves no zombie.
  pid_t hProcess;
};

extern "C" {
// FALSE with the last error set: ERROR_INVALID_PARAMETER for a bad record,
// ERROR_FILE_NOT_FOUND when the file is missing or not a program. Nothing is
// ever shown to the user, whatever the mask says.
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info);
}
