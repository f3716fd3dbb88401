// The control socket: one request line per connection ("get", or "set"
// followed by KEY=VALUE words, or a bare "clear"), one JSON line back:
// {"ok": true, "state": {...}} or {"ok": false, "error": "..."}.
#pragma once

#include <string>
#include <vector>

#include "sim/printer.h"

namespace sim {

// Carries out one request line on the printer.
std::string HandleControlLine(Printer& printer, const std::string& line);

// Serves one control connection that is ready to read; bounded in size and
// time so a stuck client cannot hold the printer up.
void ServeControlClient(int fd, Printer& printer);

// The "ctl SOCKET get|set KEY=VALUE..." command: prints the answer's state
// as JSON; returns the process exit code.
int RunControlClient(const std::string& socket_path, const std::vector<std::string>& request);

}  // namespace sim
