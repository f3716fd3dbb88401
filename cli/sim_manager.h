// The default device model: one orvane-printer-sim process in the background
// with its socket, control socket, state file and card pictures in the state
// directory. The default printer's port is its socket.
#pragma once

#include <string>
#include <vector>

#include "install/package_paths.h"

namespace cli {

struct SimPaths {
  std::string dir, socket, control, state, out, log, pid_file;
};

SimPaths DefaultSimPaths();
// The port name of the default device model: "sim:" and its socket.
std::string DefaultSimPort();
bool IsDefaultSimPort(const std::string& port);

bool SimRunning(const SimPaths& paths);
// Whether something accepts connections on a local socket.
bool SocketAnswers(const std::string& path);
// Starts the model unless it runs; waits until its socket answers.
bool StartSim(const install::PackagePaths& package, const SimPaths& paths, std::string* error);
bool StopSim(const SimPaths& paths, std::string* error);
// Runs `orvane-printer-sim ctl CONTROL args...` and returns its exit status;
// its output goes to ours, or into *output when given.
int SimControl(const install::PackagePaths& package, const SimPaths& paths,
               const std::vector<std::string>& args, std::string* output = nullptr);

}  // namespace cli
