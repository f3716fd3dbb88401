// The printer application (orvane-printer-app) as `orvane` runs it: in the
// background, with its state and its local socket in the state directory.
#pragma once

#include <string>
#include <vector>

#include "install/package_paths.h"

namespace cli {

inline constexpr int kPrinterAppPort = 8631;

// Whether it runs for this state directory (its socket answers).
bool PrinterAppRunning();
// Starts it on port (loopback only) unless it runs, with more server
// options ("name=value"); waits until it answers.
bool StartPrinterApp(const install::PackagePaths& package, int port,
                     const std::vector<std::string>& options, std::string* error);
// Asks it to shut down and waits until it has.
bool StopPrinterApp(const install::PackagePaths& package, std::string* error);
// Adds an installed printer to the running application.
bool AddToPrinterApp(const install::PackagePaths& package, const std::string& printer,
                     std::string* error);

}  // namespace cli
