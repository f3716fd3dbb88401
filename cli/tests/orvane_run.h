// Runs the built `orvane` program as a user would and collects what it says.
#pragma once

#include <string>
#include <vector>

namespace cli_test {

struct Outcome {
  int status = -1;  // the exit status; -1 when it did not exit
  std::string out, err;
};

// The program with `args`, in the working directory `cwd` (empty: this
// process's own), to its end.
Outcome RunOrvane(std::vector<std::string> args, const std::string& cwd = "");

std::string ReadFile(const std::string& path);

}  // namespace cli_test
