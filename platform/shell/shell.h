// Starting programs. A parameter text is split into arguments by the host's
// quoting rules and the program is started with that argument vector through
// posix_spawn: no shell ever sees the text, so a printer name or a path in it
// cannot become a command.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace platform::shell {

// Splits a command line: white space separates arguments; double quotes group
// and are removed; backslashes are literal except before a double quote,
// where 2n backslashes give n and leave the quote as a delimiter, and 2n+1
// give n and a literal quote.
std::vector<std::string> SplitCommandLine(std::string_view text);

// The inverse of SplitCommandLine for one argument: the text, in double
// quotes, that SplitCommandLine turns back into exactly `arg`, whatever
// quotes, blanks or backslashes it holds. A name built into a parameter text
// this way can never add an argument of its own.
std::string QuoteArgument(std::string_view arg);

struct StartOptions {
  bool detached = false;    // own session, stdio on /dev/null, never reaped by us
  std::string stdout_path;  // when set, stdout and stderr are appended there
};

// Starts `program` with argv[0] = program and then `args`. Returns the
// process id, or -1 with the last error set (ERROR_FILE_NOT_FOUND when the
// program is missing). A detached program is not our child: its pid can be
// signalled but not waited for.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args,
                   const StartOptions& options = {});

// Waits up to timeout_ms (on the platform clock) for a started process.
// WAIT_OBJECT_0 with *exit_code set, WAIT_TIMEOUT, or WAIT_FAILED.
DWORD WaitForProgram(pid_t pid, DWORD timeout_ms, int* exit_code);

// Opens a document or web address with the desktop's handler (xdg-open).
// False when no handler could be started.
bool OpenWithDesktop(const std::string& target);

}  // namespace platform::shell
