// The host framework's command-line parsing: every argument is handed to
// ParseParam in order; one that begins with "-" or "/" is a flag and
// arrives without that first character.
//
// Use: struct MyLine : CommandLineInfo {
//        void ParseParam(const std::string& p, bool flag, bool last) override { ... }
//      };
//      MyLine line; ParseCommandLine(args, line);   // args without argv[0]
#pragma once

#include <string>
#include <vector>

namespace platform::ui {

class CommandLineInfo {
 public:
  virtual ~CommandLineInfo() = default;
  virtual void ParseParam(const std::string& param, bool flag, bool last) = 0;
};

void ParseCommandLine(const std::vector<std::string>& args, CommandLineInfo& info);

}  // namespace platform::ui
