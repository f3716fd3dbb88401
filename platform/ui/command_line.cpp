/*
 * Hands each argument to ParseParam, stripped of a leading "-" or "/" when it is a flag, and marks
 * the last one.
 */
#include "platform/ui/command_line.h"

namespace platform::ui {

void ParseCommandLine(const std::vector<std::string>& args, CommandLineInfo& info) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool flag = !arg.empty() && (arg.front() == '-' || arg.front() == '/');
    info.ParseParam(flag ? arg.substr(1) : arg, flag, i + 1 == args.size());
  }
}

}  // namespace platform::ui
