/*
 * Starts the driver's profile utility for one printer: both registry texts are read first, the
 * parameter text is built, the program is started through the shell and the thread waits a bounded
 * time. A missing value or a failed start returns false after at most a log line.
 */
#include "coinstall/profile_utility.h"

#include "common/printer/registry_text.h"
#include "platform/base/last_error.h"
#include "platform/base/log.h"
#include "platform/shell/execute.h"
#include "platform/shell/shell.h"

namespace coinstall {

std::string ProfileUtilityParameters(const std::string& profile, const std::string& printer) {
  return "-pt " + platform::shell::QuoteArgument(profile) + " " +
         platform::shell::QuoteArgument(printer);
}

bool RunProfileUtility(const std::string& driver_name, const std::string& printer_name) {
  const std::string key = std::string(orvane::kDriversKey) + driver_name;
  const auto utility = orvane::ReadMachineText(key, orvane::kProfileUtilityValue);
  // A missing value, or one the reader does not return as plain text, ends here before anything is
  // started.
  if (!utility) return false;
  const auto profile = orvane::ReadMachineText(key, orvane::kProfileFileValue);
  if (!profile) return false;

  const std::string parameters = ProfileUtilityParameters(*profile, printer_name);
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // Without this flag hProcess is not filled in, and the wait below would have no process to wait
  // on.
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = utility->c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info)) {
    platform::log::Warning(printer_name, 0,
                           "profile utility " + *utility + " not started (error " +
                               std::to_string(GetLastError()) + ")");
    return false;
  }
  platform::log::Info(printer_name, 0, "profile utility started with " + *profile);
  // A timeout is only logged: the utility is left running and the result is still true.
  if (platform::shell::WaitForProgram(info.hProcess, kUtilityWaitMs, nullptr) == WAIT_TIMEOUT)
    platform::log::Warning(printer_name, 0, "profile utility still running; installation goes on");
  return true;
}

}  // namespace coinstall
